// WriteReal: the formatter's text, in a field that may be wider than the 255
// characters the formatter pads to; the writer adds the rest.
#include "textio/format_real.h"
#include "textio/writer.h"

namespace textio {

using extended::Extended;

TextStream& WriteReal(TextStream& stream, Extended value, std::int32_t width, std::int32_t decimals) {
    RealText text;
    FormatReal(value, width, decimals, text);
    return WriteString(stream, text.text, static_cast<std::int32_t>(text.length), width);
}

}  // namespace textio
