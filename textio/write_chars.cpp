// WriteChars: copies bytes into the buffer and hands every buffer that
// becomes exactly full to the transfer driver at once, so that after a
// successful call the buffer is never full.
#include <cstring>

#include "textio/writer.h"

namespace textio {

TextStream& WriteChars(TextStream& stream, const std::uint8_t* bytes, std::int32_t count) {
    if (!EnsureOutputOpen(stream)) return stream;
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
        if (CallDriver(stream.transferFunction, stream) != 0) return stream;  // the bytes not yet copied are dropped
    }
}

}  // namespace textio
