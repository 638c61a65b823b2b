// The error numbers of the WASI layer: what a WASI host reports, in the
// numbers of Linux, so that a run-time error caused by the system carries the
// same number, and the run the same exit code, as on Linux.
#pragma once

#include <cstdint>

namespace platform::wasi {

std::uint32_t LinuxErrorNumber(std::uint16_t wasiError);

}  // namespace platform::wasi
