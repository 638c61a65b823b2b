// The running thread's block of runtime variables. Each thread gets its own
// from the platform's own thread-local storage, holding the initial values
// below when the thread starts. Reaching it takes no allocation, no lock and
// no system call, so the I/O paths and a fault handler may use it freely.
#pragma once

#include <cstdint>

namespace platform {

struct ThreadBlock {
    std::uint32_t pendingIoCode;   // the thread's IoResultCode
    std::uint16_t fpuControlWord;  // the word ResetFpu loaded last on this thread
};

// 0x037F is the word of an FPU just reset: every exception masked.
inline constexpr ThreadBlock InitialThreadBlock{0, 0x037F};

ThreadBlock& CurrentThreadBlock();

}  // namespace platform
