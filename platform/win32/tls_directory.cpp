// The image's thread-local storage directory, for a program without the C
// runtime, which would otherwise give it. The linker points the image's
// header at the object named _tls_used. The loader copies the template
// (every .tls section, between the two markers below, which the linker puts
// first and last) for each thread as it starts, the main thread's before the
// entry point, and stores the image's index in _tls_index.
#include <windows.h>

#include <cstdint>

namespace {

[[gnu::section(".tls$AAA"), gnu::used]] char templateStart = 0;
[[gnu::section(".tls$ZZZ"), gnu::used]] char templateEnd = 0;

// No callbacks: the list holds only its terminating null.
PIMAGE_TLS_CALLBACK callbacks[] = {nullptr};

}  // namespace

extern "C" {

// The names that the thread-block code and the linker look for.
ULONG _tls_index = 0;  // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming)
extern const IMAGE_TLS_DIRECTORY _tls_used = {
    reinterpret_cast<std::uintptr_t>(&templateStart),
    reinterpret_cast<std::uintptr_t>(&templateEnd),
    reinterpret_cast<std::uintptr_t>(&_tls_index),
    reinterpret_cast<std::uintptr_t>(&callbacks[0]),
    0,
    0,
};
}
