// ResetProcessState: everything the runtime keeps for the whole process.
#include "tests/memory_platform/process_state.h"

#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"
#include "textio/text_stream.h"

namespace memory_platform {

// Puts the runtime's streams, I/O result, exit records, unit count and FPU control word back to
// their starting values, so that a run does not see what the last one left.
void ResetProcessState() {
    // A fresh record replaces each stream whole, not just its mode.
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

}  // namespace memory_platform
