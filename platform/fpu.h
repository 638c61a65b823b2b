// The FPU in which the extended arithmetic runs: its reset and
// its control word (exception masks, precision, rounding).
#pragma once

#include <cstdint>

namespace platform {

// Clears the FPU's registers and exception flags without waiting for pending
// exceptions, then loads `controlWord`. From then on every extended operation
// of this thread runs under it, including the faults its clear mask bits ask for.
void ResetFpu(std::uint16_t controlWord);

// The control word most recently loaded by ResetFpu on this thread.
std::uint16_t LoadedFpuControlWord();

}  // namespace platform
