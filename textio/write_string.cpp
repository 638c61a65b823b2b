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
    if (stream.mode != ModeOutput && !EnsureOutputOpen(stream)) return stream;
    // Unlike WriteChars, a buffer this fills stays full until the next write.
    if (stream.position >= stream.bufferSize) {
        const std::uint32_t result = stream.transferFunction(stream);
        if (result != 0) {
            SetIoResultCode(result);
            return stream;
        }
    }
    stream.buffer[stream.position++] = ch;
    return stream;
}

}  // namespace textio
