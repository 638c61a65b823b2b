// The three process-wide standard streams and the line-end style they open with.
#include "textio/text_stream.h"

namespace textio {
namespace {

// Every field zero but the mode.
constexpr TextStream ClosedStandardStream() {
    TextStream stream{};
    stream.mode = ModeClosed;
    return stream;
}

}  // namespace

const std::uint8_t DefaultLineEndStyle = 1;

TextStream StandardInput = ClosedStandardStream();
TextStream StandardOutput = ClosedStandardStream();
TextStream StandardError = ClosedStandardStream();

}  // namespace textio
