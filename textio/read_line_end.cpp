// ReadLineEnd: discards the input up to and including the next LF. A CR LF
// pair is one line end; a CR alone is an ordinary byte.
#include "textio/reader.h"

namespace textio {

void ReadLineEnd(TextStream& stream) {
    for (;;) {
        const InputChar next = NextChar(stream);
        if (next.byte == '\n' || next.atEnd) return;
        if (next.byte != '\r') continue;
        const InputChar after = NextChar(stream);
        if (after.byte == '\n' || after.atEnd) return;
        StepBack(stream);  // examine it again: it may be a CR or LF itself
    }
}

}  // namespace textio
