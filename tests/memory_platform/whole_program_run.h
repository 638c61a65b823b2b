// One run of the whole program in this process, over the in-memory backend
// (in_memory_platform.h): the runtime's process-wide state is put back as a
// freshly loaded process has it, the program runs on the given input, and
// its exit comes back here. Many runs can so share one process.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "tests/memory_platform/in_memory_platform.h"

namespace memory_platform {

struct RunSettings {
    std::uint32_t readLimit;          // the most bytes one read of standard input delivers
    platform::DeviceType outputType;  // what standard output is: a console, or a file or pipe
    std::uint32_t writeError;         // nonzero: every write to standard output fails with it
};

// Runs the program on `input` and returns its exit code; what it wrote stays
// in Console() until the next run.
std::uint32_t RunWholeProgram(const std::uint8_t* input, std::size_t size, const RunSettings& settings);

}  // namespace memory_platform
