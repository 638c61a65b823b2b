// The per-thread block on Windows: native PE thread-local storage, reached
// by hand. The compiler's own thread_local would be emulated on this target,
// which takes a lock and allocates on a thread's first access.
//
// The block's initial values lie in the image's TLS template (the .tls
// section, which the TLS directory describes). The loader copies the
// template for each thread as it starts, the main thread's before the entry
// point, and keeps a pointer to each module's copy in the array that the
// thread's environment block points to, at the module's TLS index.
#include <windows.h>

#include "platform/thread_block.h"

// The image's TLS directory and the index the loader gives the image, both
// defined by tls_directory.cpp in a program without the C runtime, and by
// the C runtime's TLS support in one that keeps it.
// The name is the C runtime's own, which the linker looks for.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" ULONG _tls_index;

namespace platform {
namespace {

// Only its place in the template counts: it is never read or written here.
[[gnu::section(".tls$SEG"), gnu::used]] ThreadBlock templateBlock = InitialThreadBlock;

// The thread environment block's ThreadLocalStoragePointer: the array of
// the thread's copies, one per module. The block lies at the segment that
// fs (x86) or gs (x64) selects.
char** ThreadTlsArray() {
    char** array = nullptr;
#if defined(__x86_64__)
    __asm__("movq %%gs:0x58, %0" : "=r"(array));
#else
    __asm__("movl %%fs:0x2C, %0" : "=r"(array));
#endif
    return array;
}

}  // namespace

ThreadBlock& CurrentThreadBlock() {
    char* const threadCopy = ThreadTlsArray()[_tls_index];
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(&templateBlock) - _tls_used.StartAddressOfRawData;
    return *reinterpret_cast<ThreadBlock*>(threadCopy + offset);
}

}  // namespace platform
