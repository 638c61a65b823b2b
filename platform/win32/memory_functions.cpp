// memcpy, memmove, memset and memcmp for the programs without the C runtime:
// the runtime calls memcpy and memset itself, and GCC emits calls to all
// four on its own (copying and clearing objects, comparisons). They are
// written with the processor's string instructions, in which GCC sees no
// loop that it would turn back into a call of the function being defined.
// The direction flag is clear on every call, as the calling convention
// requires, and is left clear.
#include <cstddef>
#include <cstdint>

#include "platform/win32/byte_copies.h"

extern "C" {

// The C library's names.
// NOLINTBEGIN(readability-identifier-naming)

void* memcpy(void* destination, const void* source, std::size_t count) {
    platform::win32::CopyBytesUp(destination, source, count);
    return destination;
}

void* memmove(void* destination, const void* source, std::size_t count) {
    platform::win32::MoveBytes(destination, source, count);
    return destination;
}

void* memset(void* destination, int value, std::size_t count) {
    void* to = destination;
    __asm__ volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(static_cast<unsigned char>(value)) : "memory");
    return destination;
}

int memcmp(const void* first, const void* second, std::size_t count) {
    const auto* a = static_cast<const unsigned char*>(first);
    const auto* b = static_cast<const unsigned char*>(second);
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}
// NOLINTEND(readability-identifier-naming)
}
