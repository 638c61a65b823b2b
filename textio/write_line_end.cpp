// WriteLineEnd: CR LF or LF by the stream's flags as they stand before any
// lazy open (so a first write of a line end to an unopened standard stream
// is LF alone), then the flush that ends the statement.
#include "textio/writer.h"

namespace textio {
namespace {
constexpr std::uint8_t CrLf[2] = {'\r', '\n'};
}

TextStream& WriteLineEnd(TextStream& stream) {
    if ((stream.flags & CrLfFlag) != 0) {
        WriteChars(stream, CrLf, 2);
    } else {
        WriteChars(stream, CrLf + 1, 1);
    }
    FlushStream(stream);
    return stream;
}

}  // namespace textio
