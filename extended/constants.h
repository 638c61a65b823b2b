// The fixed fields of the 80-bit extended format (sign bit, 15-bit biased
// exponent, 64-bit significand with an explicit integer bit). They are the
// format's own definition, not settings.
#pragma once

#include <cstdint>

namespace extended {

inline constexpr std::uint16_t ExponentBias = 16383;
// The exponent field of the infinities and NaNs.
inline constexpr std::uint16_t SpecialExponent = 0x7FFF;
// The sign/exponent word: the sign in its top bit, the exponent below it.
inline constexpr std::uint16_t SignMask = 0x8000;
inline constexpr std::uint16_t ExponentMask = 0x7FFF;
// Bit 63 of the significand: 1 in every normal number.
inline constexpr std::uint64_t IntegerBit = 0x8000000000000000U;
// Bit 62 of a NaN's significand: set in a quiet NaN, clear in a signaling one.
inline constexpr std::uint64_t QuietBit = 0x4000000000000000U;

}  // namespace extended
