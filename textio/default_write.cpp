// DefaultWrite: the output transfer driver, and the flush driver of a
// character device. The buffer is emptied even when the write fails.
#include "textio/text_stream.h"

namespace textio {

std::uint32_t DefaultWrite(TextStream& stream) {
    if (stream.position == 0) return 0;
    const bool written = platform::WriteBytes(stream.handle, stream.buffer, stream.position);
    stream.position = 0;
    return written ? 0 : platform::LastErrorCode();
}

}  // namespace textio
