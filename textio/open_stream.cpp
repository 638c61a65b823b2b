// OpenStream and its two shorthands.
#include "textio/text_stream.h"

namespace textio {
namespace {

bool IsStreamMode(std::uint16_t mode) { return mode >= ModeClosed && mode <= ModeInOut; }

void OpenPrepared(TextStream& stream, std::uint16_t mode) {
    if (stream.mode != ModeClosed) CloseStream(stream);  // its outcome does not stop the open
    stream.mode = mode;
    if (stream.name[0] == '\0' && stream.openFunction == nullptr) stream.openFunction = DefaultOpen;
    if (stream.openFunction == nullptr) {
        // A named record must bring its own open driver; without one there is nothing to call.
        stream.mode = ModeClosed;
        SetIoResultCode(CodeNotPrepared);
        return;
    }
    CallDriver(stream.openFunction, stream);
}

}  // namespace

void OpenStream(TextStream& stream, std::uint16_t mode) {
    // Callers judge success by the stream's mode afterwards.
    if (IsStreamMode(stream.mode)) {
        OpenPrepared(stream, mode);
    } else {
        SetIoResultCode(CodeNotPrepared);
    }
}

void OpenForInput(TextStream& stream) { OpenStream(stream, ModeInput); }

void OpenForOutput(TextStream& stream) { OpenStream(stream, ModeOutput); }

}  // namespace textio
