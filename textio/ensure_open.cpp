// The lazy opening behind EnsureInputOpen and EnsureOutputOpen, run when the
// stream is not yet in their mode.
#include "textio/text_stream.h"

namespace textio {

bool OpenInputLazily(TextStream& stream) {
    if (&stream == &StandardInput) {
        stream.flags = DefaultLineEndStyle;
        OpenForInput(stream);
    }
    if (stream.mode == ModeInput) return true;
    SetIoResultCode(CodeNotOpenForInput);  // replaces whatever a failed open stored
    return false;
}

bool OpenOutputLazily(TextStream& stream) {
    if (&stream == &StandardOutput || &stream == &StandardError) {
        stream.flags = DefaultLineEndStyle;
        OpenForOutput(stream);
    }
    if (stream.mode == ModeOutput) return true;
    SetIoResultCode(CodeNotOpenForOutput);
    return false;
}

}  // namespace textio
