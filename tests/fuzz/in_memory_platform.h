// The operating-system layer of the whole-program fuzz target, linked in
// place of the POSIX handles and faults: standard input comes from memory in
// reads of a chosen size, standard output goes to memory (or fails with a
// chosen OS code), its device type is chosen, and the process exit jumps
// back into RunProgram instead of ending the process.
//
// No fault handler is installed: a processor fault inside the program is a
// fault of the program here, and reaches the fuzzer and the sanitizers as
// one. Faults that software raises (RaiseFault) go to the program's handler
// as on a real system, and so end the run with a run-time error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace fuzz {

struct InMemoryConsole {
    const std::uint8_t* input = nullptr;
    std::size_t inputSize = 0;
    std::size_t inputServed = 0;
    std::uint32_t readLimit = 1;  // the most bytes one read delivers (at least 1)
    platform::DeviceType outputType = platform::DeviceType::Other;
    std::uint32_t writeError = 0;  // nonzero: every write to standard output fails with it
    std::string output;       // what reached standard output
    std::string errorOutput;  // what reached standard error
};

// The console that the layer serves; the harness fills it in before each run.
InMemoryConsole& Console();

// Runs `program`, which ends through platform::ExitProcess, and returns the
// exit code it passed. The exit jumps back here with longjmp rather than a
// C++ exception, as the program's libraries may be built without them; that
// is sound because every frame it leaves holds only trivially destructible
// objects (the program's state is plain records and integers).
std::uint32_t RunProgram(void (*program)());

}  // namespace fuzz
