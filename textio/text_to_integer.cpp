// TextToInteger: the system's only conversion from text to integer.
// Decimal texts accept exactly -2147483648 to 2147483647; hexadecimal texts
// (prefix $, x, X, 0x or 0X) accept up to eight digits, any 32-bit pattern.
// Error positions are 1-based: the byte where the conversion stopped, or,
// when the fault shows only at the end, past the last byte (for a missing
// hexadecimal digit, one further still, beyond the terminating NUL).
#include "textio/reader.h"

namespace textio {
namespace {

constexpr std::uint32_t LargestDecimalBeforeDigit = 214748364;  // x 10 + 9 still fits 32 bits
constexpr std::uint32_t LargestHexBeforeDigit = 0x0FFFFFFF;
constexpr std::uint32_t LargestNegativeMagnitude = 2147483648U;
constexpr std::uint32_t LargestPositive = 2147483647U;

// Position of text[index] counted from 1.
std::uint32_t PositionOf(std::uint32_t index) { return index + 1; }

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

IntegerConversion Failure(std::uint32_t index) { return {0, PositionOf(index)}; }

// The magnitude with its sign put back: negated when `negative`, unchanged
// otherwise, taken as a 32-bit pattern.
std::int32_t WithSign(std::uint32_t magnitude, bool negative) {
    const std::uint32_t pattern = negative ? 0U - magnitude : magnitude;
    return static_cast<std::int32_t>(pattern);  // two's complement by definition since C++20
}

IntegerConversion Decimal(const char* text, std::uint32_t index, bool negative) {
    if (text[index] == '\0') return Failure(index);
    std::uint32_t value = 0;
    for (; text[index] != '\0'; ++index) {
        const char c = text[index];
        if (c < '0' || c > '9' || value > LargestDecimalBeforeDigit) return Failure(index);
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > (negative ? LargestNegativeMagnitude : LargestPositive)) return Failure(index);
    return {WithSign(value, negative), 0};
}

IntegerConversion Hexadecimal(const char* text, std::uint32_t index, bool negative) {
    if (text[index] == '\0') return Failure(index + 1);
    std::uint32_t value = 0;
    for (; text[index] != '\0'; ++index) {
        const int digit = HexDigitValue(text[index]);
        if (digit < 0 || value > LargestHexBeforeDigit) return Failure(index);
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return {WithSign(value, negative), 0};
}

}  // namespace

IntegerConversion TextToInteger(const char* text) {
    if (text == nullptr) return {0, 1};
    std::uint32_t index = 0;
    while (text[index] == ' ') ++index;
    const bool negative = text[index] == '-';
    if (negative || text[index] == '+') ++index;

    const char first = text[index];
    if (first == '$' || first == 'x' || first == 'X') return Hexadecimal(text, index + 1, negative);
    if (first == '0') {
        const char second = text[index + 1];
        if (second == 'x' || second == 'X') return Hexadecimal(text, index + 2, negative);
        if (second == '\0') return {0, 0};
    }
    return Decimal(text, index, negative);
}

}  // namespace textio
