// FlushStream: the end of every write statement. Its driver is DefaultWrite
// on a character device and NoOp on a file or pipe, where output waits.
#include "textio/text_stream.h"

namespace textio {

void FlushStream(TextStream& stream) {
    if (stream.mode == ModeInput) return;
    if (IsWritingMode(stream.mode)) {
        CallDriver(stream.flushFunction, stream);
        return;
    }
    if (&stream != &StandardOutput && &stream != &StandardError) SetIoResultCode(CodeNotOpen);
}

}  // namespace textio
