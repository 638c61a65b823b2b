// Runs the whole program from a fresh process state; see whole_program_run.h.
#include "tests/memory_platform/whole_program_run.h"

#include "app/main_flow.h"
#include "platform/fpu.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"
#include "textio/text_stream.h"

namespace memory_platform {
namespace {

constexpr std::uint16_t AllExceptionsMasked = 0x037F;

// Everything the runtime keeps for the whole process, as loading leaves it.
// A new piece of process-wide state must be added here, or one run leaks
// into the next.
void ResetProcessState() {
    textio::TextStream closed{};
    closed.mode = textio::ModeClosed;
    textio::StandardInput = closed;
    textio::StandardOutput = closed;
    textio::StandardError = closed;
    textio::SetIoResultCode(0);
    runtime::ConsoleApplication = 0;
    runtime::ExitCode = 0;
    runtime::ErrorAddress = 0;
    runtime::InitialisedUnitCount = 0;
    runtime::FpuControlWord = runtime::DefaultFpuControlWord;
}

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
