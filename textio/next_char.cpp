// NextChar and stepping back: bytes taken straight from the stream's buffer.
#include "textio/reader.h"

namespace textio {
namespace {

constexpr InputChar EndOfInput{EndOfInputByte, true};

// Refills an exhausted buffer. False when nothing can be delivered now.
bool Refill(TextStream& stream) {
    // Nothing is planted after a failure: the next call asks the OS again.
    if (CallDriver(stream.transferFunction, stream) != 0) return false;
    if (stream.position < stream.dataEnd) return true;
    if ((stream.flags & CrLfFlag) != 0) {
        // Plant the end mark so that the OS is never asked again.
        stream.buffer[stream.position] = EndOfInputByte;
        stream.dataEnd += 1;
    }
    return false;
}

}  // namespace

InputChar NextChar(TextStream& stream) {
    if (!EnsureInputOpen(stream)) return EndOfInput;
    if (stream.position >= stream.dataEnd && !Refill(stream)) return EndOfInput;
    const std::uint8_t byte = stream.buffer[stream.position];
    // With CR LF line ends a 26 ends the input for good: it is never consumed.
    if ((stream.flags & CrLfFlag) != 0 && byte == EndOfInputByte) return EndOfInput;
    stream.position += 1;
    return {byte, false};
}

void StepBack(TextStream& stream) { stream.position -= 1; }

}  // namespace textio
