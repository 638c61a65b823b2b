// Extended on the x87. Each function is one x87 operation whose result is
// rounded by the x87 under the loaded control word; `volatile` keeps the
// compiler from folding or fusing steps whose separate roundings matter.
#include <cstring>

#include "extended/extended.h"

namespace extended::inline x87_form {
namespace {

// The ten value bytes of an x87 long double: 8 bytes of significand, then
// the sign and exponent in 2 bytes (little-endian).
constexpr unsigned SignExponentOffset = 8;

}  // namespace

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

ExtendedBits BitsOf(Extended value) {
    // Read straight from the record's bytes: a copy through a byte array
    // makes the compiler load the value onto the x87 and store it again,
    // and reading back that 80-bit store stalls many times longer than the
    // rest of the conversion takes.
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&value) + SignExponentOffset, 2);
    return {(signExponent & SignMask) != 0, static_cast<std::uint16_t>(signExponent & ExponentMask), significand};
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
