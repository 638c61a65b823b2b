// Runs the whole program from a fresh process state; see whole_program_run.h.
#include "tests/memory_platform/whole_program_run.h"

#include "app/main_flow.h"
#include "platform/fpu.h"
#include "tests/memory_platform/process_state.h"

namespace memory_platform {
namespace {

constexpr std::uint16_t AllExceptionsMasked = 0x037F;

}  // namespace

std::uint32_t RunWholeProgram(const std::uint8_t* input, std::size_t size, const RunSettings& settings) {
    InMemoryConsole& console = Console();
    console = InMemoryConsole{};
    console.input = input;
    console.inputSize = size;
    console.readLimit = settings.readLimit;
    console.outputType = settings.outputType;
    console.writeError = settings.writeError;
    ResetProcessState();
    const std::uint32_t exitCode = RunProgram(app::RunMainFlow);
    // The program leaves the FPU as its run-time error left it; the caller's
    // own arithmetic runs with every exception masked.
    platform::ResetFpu(AllExceptionsMasked);
    return exitCode;
}

}  // namespace memory_platform
