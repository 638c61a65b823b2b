// The copies under memcpy and memmove of the programs without the C runtime
// (memory_functions.cpp), written with the processor's string instructions.
// Inline, so that the Windows layer's unit tests, whose memcpy and memmove
// are the C runtime's, can call them under these names. The direction flag
// is clear on every call, as the calling convention requires, and is left
// clear.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::win32 {

// From the first byte up.
inline void CopyBytesUp(void* destination, const void* source, std::size_t count) {
    __asm__ volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
}

// An overlap with the destination above the source is copied from the last
// byte down, so that no byte is overwritten before it is read; every other
// case from the first byte up.
inline void MoveBytes(void* destination, const void* source, std::size_t count) {
    const auto to = reinterpret_cast<std::uintptr_t>(destination);
    const auto from = reinterpret_cast<std::uintptr_t>(source);
    if (to <= from || to - from >= count) {
        CopyBytesUp(destination, source, count);
        return;
    }
    auto* last = static_cast<unsigned char*>(destination) + count - 1;
    const auto* lastSource = static_cast<const unsigned char*>(source) + count - 1;
    __asm__ volatile("std\n\trep movsb\n\tcld" : "+D"(last), "+S"(lastSource), "+c"(count) : : "memory", "cc");
}

}  // namespace platform::win32
