// WriteSpaces: the leading spaces of a field, in pieces of at most 64 from
// one constant block, so that no width needs any storage.
#include "textio/writer.h"

namespace textio {

const std::uint8_t SpaceBlock[SpaceBlockSize] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
};

TextStream& WriteSpaces(TextStream& stream, std::int32_t count) {
    while (count > SpaceBlockSize) {
        WriteChars(stream, SpaceBlock, SpaceBlockSize);
        count -= SpaceBlockSize;
        // A failure between pieces skips the rest of the field's spaces.
        if (IoResultCode() != 0) return stream;
    }
    if (count > 0) WriteChars(stream, SpaceBlock, count);
    return stream;
}

}  // namespace textio
