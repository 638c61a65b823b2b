// Writing strings, characters, reals and line ends to an output TextStream.
// Each operation returns its stream; the next item of the statement is
// written to the stream returned. Fields right-align with spaces in front
// and never cut their text.
#pragma once

#include <cstdint>

#include "extended/extended.h"
#include "textio/text_stream.h"

namespace textio {

inline constexpr std::int32_t SpaceBlockSize = 64;
extern const std::uint8_t SpaceBlock[SpaceBlockSize];

TextStream& WriteChars(TextStream& stream, const std::uint8_t* bytes, std::int32_t count);
TextStream& WriteSpaces(TextStream& stream, std::int32_t count);
TextStream& WriteString(TextStream& stream, const char* text, std::int32_t length, std::int32_t width);
TextStream& WriteChar(TextStream& stream, std::uint8_t ch);
TextStream& WriteReal(TextStream& stream, extended::Extended value, std::int32_t width, std::int32_t decimals);
TextStream& WriteLineEnd(TextStream& stream);

// A string constant with its length.
template <std::size_t N>
TextStream& WriteString(TextStream& stream, const char (&text)[N], std::int32_t width) {
    return WriteString(stream, text, static_cast<std::int32_t>(N - 1), width);
}

}  // namespace textio
