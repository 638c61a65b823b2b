// The lazy opening that the reading and writing operations run whenever the
// stream is not yet in their mode.
#include "textio/text_stream.h"

namespace textio {

bool EnsureInputOpen(TextStream& stream) {
    if (&stream == &StandardInput) {
        stream.flags = DefaultLineEndStyle;
        OpenForInput(stream);
    }
    if (stream.mode == ModeInput) return true;
    SetIoResultCode(CodeNotOpenForInput);  // replaces whatever a failed open stored
    return false;
}

bool EnsureOutputOpen(TextStream& stream) {
    if (&stream == &StandardOutput || &stream == &StandardError) {
        stream.flags = DefaultLineEndStyle;
        OpenForOutput(stream);
    }
    if (stream.mode == ModeOutput) return true;
    SetIoResultCode(CodeNotOpenForOutput);
    return false;
}

}  // namespace textio
