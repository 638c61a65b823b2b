// Reals to text with the formatter's own decimal conversion: scaling by
// rounded powers of ten, 18 digits from one rounding to an integer, then
// half-up rounding to the digits asked for. Its digits are part of the
// output; a correctly rounded conversion would differ (0.0625 gives 0.063).
#pragma once

#include <cstdint>

#include "extended/extended.h"

namespace textio {

inline constexpr std::int32_t MaxRealTextLength = 255;
inline constexpr std::int32_t MaxDecimals = 216;

// The caller's area for one text: 1 to 255 characters.
struct RealText {
    std::uint32_t length;
    char text[MaxRealTextLength];
};

void FormatReal(extended::Extended value, std::int32_t width, std::int32_t decimals, RealText& out);

// The steps of the conversion, exposed for their own tests.

// The scaled value and the decimal exponent taken out of it: the magnitude
// passed in is about scaled x 10^exponent, with scaled from 1 up to 16.
struct ScaledReal {
    extended::Extended scaled;
    std::int32_t exponent;
};
ScaledReal FindDecimalExponent(extended::Extended v);
// The same, for a caller that already holds the fields of v.
ScaledReal FindDecimalExponent(extended::Extended v, const extended::ExtendedBits& bits);

// floor(e x log10 2) from below, for a binary exponent e: the decimal
// exponent that each pass of FindDecimalExponent takes out. It is
// floor(e x 19728 / 65536); >> of a negative value rounds towards minus
// infinity. Inline: each conversion of 10 or more takes two passes.
inline std::int32_t EstimateDecimalExponent(std::int32_t binaryExponent) {
    constexpr std::int32_t Log10Of2Times65536 = 19728;
    return (binaryExponent * Log10Of2Times65536) >> 16;
}

// v x 10^s for -5120 < s < 5120, rounded after each table step.
extended::Extended ScaleByPowerOfTen(extended::Extended v, std::int32_t s);

// D[0] is the carry digit; D[1] to D[18] the digits of round(v x 10^17),
// then zeros up to D[n]; or, for n below 18, those digits rounded half up at
// digit n. Positions 0 to n are set.
inline constexpr std::int32_t DigitAreaSize = 256;
inline constexpr std::int32_t GeneratedDigits = 18;
struct DigitString {
    char digit[DigitAreaSize];
};
void GenerateDigits(extended::Extended v, std::int32_t n, DigitString& d);

// The power-of-ten tables: each entry the extended value nearest to its power.
inline constexpr int PowersOfTenLowCount = 32;  // 10^i, i = 0 to 31
inline constexpr int PowersOfTenMidCount = 15;  // 10^(32 j), j = 1 to 15
inline constexpr int PowersOfTenHighCount = 9;  // 10^(512 j), j = 1 to 9
// One table holds the three, one after the other.
extern const extended::ExtendedBits PowersOfTen[PowersOfTenLowCount + PowersOfTenMidCount + PowersOfTenHighCount];
inline constexpr const extended::ExtendedBits* PowersOfTenLow = PowersOfTen;
inline constexpr const extended::ExtendedBits* PowersOfTenMid = PowersOfTenLow + PowersOfTenLowCount;
inline constexpr const extended::ExtendedBits* PowersOfTenHigh = PowersOfTenMid + PowersOfTenMidCount;

}  // namespace textio
