// Reading integers and line ends from an input TextStream. A failure leaves
// a code pending and looks like the end of the input to the caller.
#pragma once

#include <cstdint>

#include "textio/text_stream.h"

namespace textio {

// One byte from the input, or the end of the input: then `byte` is 26 and
// `atEnd` is set. Callers test the byte first; 26 is a blank and is neither
// LF nor CR, so the end acts as a blank that ends lines and tokens.
struct InputChar {
    std::uint8_t byte;
    bool atEnd;
};

inline constexpr std::uint8_t EndOfInputByte = 26;
inline constexpr std::uint32_t MaxTokenLength = 32;

InputChar NextChar(TextStream& stream);

// Makes the byte that NextChar just delivered from the buffer the next one again.
void StepBack(TextStream& stream);

// Consumes blanks; true when the input ended first, false when a non-blank
// byte follows (it stays in the input).
bool SkipToToken(TextStream& stream);

std::int32_t ReadInteger(TextStream& stream);
void ReadLineEnd(TextStream& stream);

// Converts a NUL-terminated text; `errorPosition` 0 means the whole text was
// accepted, else it is the 1-based position where the conversion stopped.
struct IntegerConversion {
    std::int32_t value;
    std::uint32_t errorPosition;
};
IntegerConversion TextToInteger(const char* text);

}  // namespace textio
