// WriteString and WriteChar.
#include "textio/writer.h"

namespace textio {

TextStream& WriteString(TextStream& stream, const char* text, std::int32_t length, std::int32_t width) {
    // Compared first, so that a very negative width cannot wrap "width minus
    // length" round to a huge count of spaces.
    if (width > length) WriteSpaces(stream, width - length);
    // The text is written even when the spaces stopped early.
    return WriteChars(stream, reinterpret_cast<const std::uint8_t*>(text), length);
}

TextStream& WriteChar(TextStream& stream, std::uint8_t ch) {
    if (!EnsureOutputOpen(stream)) return stream;
    // Unlike WriteChars, a buffer this fills stays full until the next write.
    if (stream.position >= stream.bufferSize && CallDriver(stream.transferFunction, stream) != 0) return stream;
    stream.buffer[stream.position++] = ch;
    return stream;
}

}  // namespace textio
