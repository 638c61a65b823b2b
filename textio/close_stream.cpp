// CloseStream: writes out waiting output, then runs the close driver. A
// standard stream's close driver is NoOp, so it stays open with its handle.
#include "textio/text_stream.h"

namespace textio {

std::uint32_t CloseStreamWithResult(TextStream& stream) {
    std::uint32_t result = 0;
    const bool writes = stream.mode == ModeOutput || stream.mode == ModeInOut;
    if (writes || stream.mode == ModeInput) {
        if (writes) result = stream.transferFunction(stream);
        if (result == 0) result = stream.closeFunction(stream);
    } else if (&stream != &StandardInput) {
        result = CodeNotOpen;  // standard input that was never opened has nothing to close
    }
    if (result != 0) SetIoResultCode(result);
    return result;
}

void CloseStream(TextStream& stream) { CloseStreamWithResult(stream); }

}  // namespace textio
