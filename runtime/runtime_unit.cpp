// The runtime's own unit: the floating-point environment and the standard
// streams at start-up; their writing out at the end.
#include "platform/call_site.h"
#include "platform/platform.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"
#include "textio/text_stream.h"

namespace runtime {

void RuntimeInitialisation() {
    if (UsesRegistryFpuMask()) ApplyRegistryFpuMask();
    InitFpu();
    textio::StandardInput.mode = textio::ModeClosed;
    textio::StandardOutput.mode = textio::ModeClosed;
    textio::StandardError.mode = textio::ModeClosed;
}

// Not inlined, so that a lost verdict is reported at a location of its own.
[[gnu::noinline]] void RuntimeFinalisation() {
    textio::CloseStream(textio::StandardInput);
    const bool outputOpen = textio::StandardOutput.mode == textio::ModeOutput;
    std::uint32_t outputResult = textio::CloseStreamWithResult(textio::StandardOutput);
    textio::CloseStream(textio::StandardError);
    // A run about to end as a success first asks the system whether the
    // output was kept: some file systems tell only at a close.
    if (outputOpen && outputResult == 0 && ExitCode == 0 && !platform::ConfirmWritten(textio::StandardOutput.handle)) {
        outputResult = platform::LastErrorCode();
    }
    // Output that could not be written out must not end the run as a
    // success: a run with no error of its own ends with the write's code.
    if (outputOpen && outputResult != 0 && ExitCode == 0) {
        RunError(outputResult, platform::CodeLocation(SEGMENTS_RETURN_ADDRESS()));
    }
}

}  // namespace runtime
