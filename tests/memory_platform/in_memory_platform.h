// An operating-system backend of memory, for tests that run the whole program
// in their own process: standard input comes from memory in reads of a
// chosen size, standard output goes to memory (or fails with a chosen OS
// code), its device type is chosen, and the process exit jumps back into
// RunProgram instead of ending the process. Code locations, the machine's
// configuration, the thread block and the FPU are the host's
// (segments_platform_host).
//
// No fault handler is installed: a processor fault inside the program is a
// fault of the test program here, and reaches a fuzzer and the sanitizers as
// one. Faults that software raises (RaiseFault) go to the program's handler
// as on a real system, and so end the run with a run-time error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace memory_platform {

// What reached one output stream. Nothing but C library calls and fixed
// records here, as a musl tree links no compiled part of the C++ library.
struct WrittenBytes {
    // Far above anything the program writes; more is a fault of the run.
    static constexpr std::size_t Capacity = 4096;
    std::uint8_t bytes[Capacity];
    std::size_t size;
};

struct InMemoryConsole {
    const std::uint8_t* input = nullptr;
    std::size_t inputSize = 0;
    std::size_t inputServed = 0;
    std::uint32_t readLimit = 1;  // the most bytes one read delivers (at least 1)
    platform::DeviceType outputType = platform::DeviceType::Other;
    std::uint32_t writeError = 0;  // nonzero: every write to standard output fails with it
    WrittenBytes output;           // what reached standard output
    WrittenBytes errorOutput;      // what reached standard error
};

// The console that the backend serves; the caller fills it in before each run.
InMemoryConsole& Console();

// Runs `program`, which ends through platform::ExitProcess, and returns the
// exit code it passed. The exit jumps back here with longjmp rather than a
// C++ exception, as the program's libraries are built without them; that is
// sound because every frame it leaves holds only trivially destructible
// objects (the program's state is plain records and integers).
std::uint32_t RunProgram(void (*program)());

}  // namespace memory_platform
