// SkipToToken and ReadInteger: integer tokens separated by blanks (bytes of
// value 32 or less).
#include "textio/reader.h"

namespace textio {
namespace {

constexpr std::uint8_t LargestBlank = 32;

// Whether `next`, just taken, ends a token; a blank that ends it stays in the input.
bool EndsToken(TextStream& stream, InputChar next) {
    if (next.byte > LargestBlank) return false;
    if (!next.atEnd) StepBack(stream);
    return true;
}

// Consumes the rest of a run of non-blank bytes that is too long to be a number.
void SkipRestOfRun(TextStream& stream) {
    for (;;) {
        if (EndsToken(stream, NextChar(stream))) return;
    }
}

// Collects up to MaxTokenLength bytes into `token` (NUL-terminated). A run
// longer than that is consumed whole and reported as too long, so that its
// tail is never read as a number of its own.
bool CollectToken(TextStream& stream, char (&token)[MaxTokenLength + 1]) {
    std::uint32_t length = 0;
    for (;;) {
        const InputChar next = NextChar(stream);
        if (EndsToken(stream, next)) break;
        if (length == MaxTokenLength) {
            SkipRestOfRun(stream);
            token[length] = '\0';
            return false;
        }
        token[length++] = static_cast<char>(next.byte);
    }
    token[length] = '\0';
    return true;
}

}  // namespace

bool SkipToToken(TextStream& stream) {
    for (;;) {
        const InputChar next = NextChar(stream);
        if (next.byte > LargestBlank) {
            StepBack(stream);
            return false;
        }
        if (next.atEnd) return true;
    }
}

std::int32_t ReadInteger(TextStream& stream) {
    if (SkipToToken(stream)) return 0;  // running out of input is no error
    char token[MaxTokenLength + 1];
    if (!CollectToken(stream, token)) {
        SetIoResultCode(CodeMalformedNumber);
        return 0;
    }
    const IntegerConversion converted = TextToInteger(token);
    if (converted.errorPosition != 0) {
        SetIoResultCode(CodeMalformedNumber);
        return 0;
    }
    return converted.value;
}

}  // namespace textio
