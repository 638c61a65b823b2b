// DefaultRead: the input transfer driver, one OS read per refill.
#include "textio/text_stream.h"

namespace textio {

std::uint32_t DefaultRead(TextStream& stream) {
    stream.position = 0;
    stream.dataEnd = 0;
    if (platform::ReadBytes(stream.handle, stream.buffer, stream.bufferSize, &stream.dataEnd)) return 0;
    stream.dataEnd = 0;
    const std::uint32_t code = platform::LastErrorCode();
    // A pipe whose writer has gone reads as the end of the input.
    return code == platform::BrokenPipeCode ? 0 : code;
}

}  // namespace textio
