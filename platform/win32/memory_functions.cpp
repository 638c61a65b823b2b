// memcpy, memmove, memset and memcmp for the programs without the C runtime:
// the runtime calls memcpy and memset itself, and GCC emits calls to all
// four on its own (copying and clearing objects, comparisons). They are
// written with the processor's string instructions, in which GCC sees no
// loop that it would turn back into a call of the function being defined.
// The direction flag is clear on every call, as the calling convention
// requires, and is left clear.
#include <cstddef>
#include <cstdint>

extern "C" {

// The C library's names.
// NOLINTBEGIN(readability-identifier-naming)

void* memcpy(void* destination, const void* source, std::size_t count) {
    void* to = destination;
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

// An overlap with the destination above the source is copied from the last
// byte down; every other case from the first byte up.
void* memmove(void* destination, const void* source, std::size_t count) {
    const auto to = reinterpret_cast<std::uintptr_t>(destination);
    const auto from = reinterpret_cast<std::uintptr_t>(source);
    if (to <= from || to - from >= count) return memcpy(destination, source, count);
    auto* last = static_cast<unsigned char*>(destination) + count - 1;
    const auto* lastSource = static_cast<const unsigned char*>(source) + count - 1;
    __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(lastSource), "+c"(count) : : "memory", "cc");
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
