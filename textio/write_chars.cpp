// WriteChars: copies bytes into the buffer and hands every buffer that
// becomes exactly full to the transfer driver at once, so that after a
// successful call the buffer is never full.
#include <cstring>

#include "textio/writer.h"

namespace textio {

TextStream& WriteChars(TextStream& stream, const std::uint8_t* bytes, std::int32_t count) {
    if (stream.mode != ModeOutput && !EnsureOutputOpen(stream)) return stream;
    std::uint32_t left = count > 0 ? static_cast<std::uint32_t>(count) : 0;
    for (;;) {
        const std::uint32_t room = stream.bufferSize - stream.position;
        if (room > left) {
            if (left > 0) std::memcpy(stream.buffer + stream.position, bytes, left);
            stream.position += left;
            return stream;
        }
        if (room > 0) std::memcpy(stream.buffer + stream.position, bytes, room);
        stream.position = stream.bufferSize;
        bytes += room;
        left -= room;
        const std::uint32_t result = stream.transferFunction(stream);
        if (result != 0) {
            SetIoResultCode(result);  // the bytes not yet copied are dropped
            return stream;
        }
    }
}

}  // namespace textio
