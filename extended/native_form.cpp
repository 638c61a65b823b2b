// Extended on the x87. Each function is one x87 operation whose result is
// rounded by the x87 under the loaded control word; `volatile` keeps the
// compiler from folding or fusing steps whose separate roundings matter.
#include <cstring>

#include "extended/extended.h"

namespace extended::inline x87_form {

Extended ExtendedFromBits(ExtendedBits bits) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint16_t signExponent =
        static_cast<std::uint16_t>((bits.negative ? 0x8000U : 0U) | (bits.biasedExponent & 0x7FFFU));
    std::memcpy(bytes, &bits.significand, 8);
    std::memcpy(bytes + SignExponentOffset, &signExponent, 2);
    Extended result{};
    std::memcpy(&result.value, bytes, sizeof bytes);
    return result;
}

Extended ExtendedFromInt64(std::int64_t value) {
    volatile long double result = static_cast<long double>(value);
    return {result};
}

Extended ExtendedFromDouble(double value) {
    volatile long double result = value;
    return {result};
}

Extended Multiply(Extended a, Extended b) {
    volatile long double result = a.value * b.value;
    return {result};
}

Extended Divide(Extended a, Extended b) {
    volatile long double result = a.value / b.value;
    return {result};
}

Extended Add(Extended a, Extended b) {
    volatile long double result = a.value + b.value;
    return {result};
}

double RoundToDouble(Extended value) {
    volatile double result = static_cast<double>(value.value);
    return result;
}

Extended RoundToInteger(Extended value) {
    // frndint rounds by the control word's rounding field: to nearest, ties to even.
    long double result;
    __asm__("frndint" : "=t"(result) : "0"(value.value));
    return {result};
}

bool IsLess(Extended a, Extended b) { return a.value < b.value; }

bool IsEqual(Extended a, Extended b) { return a.value == b.value; }

}  // namespace extended::inline x87_form
