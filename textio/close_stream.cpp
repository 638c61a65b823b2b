// CloseStream: writes out waiting output, then runs the close driver. A
// standard stream's close driver is NoOp, so it stays open with its handle.
#include "textio/text_stream.h"

namespace textio {

std::uint32_t CloseStreamWithResult(TextStream& stream) {
    if (IsWritingMode(stream.mode)) {
        const std::uint32_t result = CallDriver(stream.transferFunction, stream);
        return result != 0 ? result : CallDriver(stream.closeFunction, stream);
    }
    if (stream.mode == ModeInput) return CallDriver(stream.closeFunction, stream);
    if (&stream == &StandardInput) return 0;  // standard input that was never opened has nothing to close
    SetIoResultCode(CodeNotOpen);
    return CodeNotOpen;
}

void CloseStream(TextStream& stream) { CloseStreamWithResult(stream); }

}  // namespace textio
