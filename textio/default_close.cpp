// DefaultClose, the close driver of a named stream, and NoOp, the driver
// that does nothing (a standard stream's close, a file's or pipe's flush).
#include "textio/text_stream.h"

namespace textio {

std::uint32_t DefaultClose(TextStream& stream) {
    stream.mode = ModeClosed;
    return platform::CloseHandle(stream.handle) ? 0 : platform::LastErrorCode();
}

std::uint32_t NoOp(TextStream&) { return 0; }

}  // namespace textio
