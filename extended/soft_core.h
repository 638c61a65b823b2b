// The software extended arithmetic as the x87 defines it: each
// operation gives its result and the exception flags it raises under a
// given control word, as bits 0 to 5 of the x87's status word would show
// them. Only the exception masks of the control word take part: precision
// and rounding are always a 64-bit significand and to nearest, ties to even.
// The operations of extended.h run these under the loaded control word and
// turn a raised exception whose mask bit is clear into a fault.
#pragma once

#include <cstdint>

#include "extended/extended.h"

namespace extended::soft {

// Exception flags, in the bit positions of the status and control words.
inline constexpr std::uint8_t FlagInvalid = 0x01;
inline constexpr std::uint8_t FlagDenormal = 0x02;
inline constexpr std::uint8_t FlagZeroDivide = 0x04;
inline constexpr std::uint8_t FlagOverflow = 0x08;
inline constexpr std::uint8_t FlagUnderflow = 0x10;
inline constexpr std::uint8_t FlagInexact = 0x20;
inline constexpr std::uint8_t AllFlags = 0x3F;

// `value` is the result the x87 gives with the raised exceptions masked.
struct Outcome {
    Extended value;
    std::uint8_t flags;
};

struct DoubleOutcome {
    double value;
    std::uint8_t flags;
};

enum class Ordering : std::uint8_t { Less, Equal, Greater, Unordered };

struct CompareOutcome {
    Ordering ordering;
    std::uint8_t flags;
};

Outcome FromInt64Under(std::int64_t value);
Outcome FromDoubleUnder(double value, std::uint16_t controlWord);
Outcome MultiplyUnder(Extended a, Extended b, std::uint16_t controlWord);
Outcome DivideUnder(Extended a, Extended b, std::uint16_t controlWord);
Outcome AddUnder(Extended a, Extended b, std::uint16_t controlWord);
DoubleOutcome ToDoubleUnder(Extended value, std::uint16_t controlWord);
Outcome RoundToIntegerUnder(Extended value, std::uint16_t controlWord);

// The ordered comparison signals invalid for every NaN; the quiet one only
// for a signaling NaN (and for encodings the x87 does not support).
CompareOutcome CompareOrderedUnder(Extended a, Extended b, std::uint16_t controlWord);
CompareOutcome CompareQuietUnder(Extended a, Extended b, std::uint16_t controlWord);

// The fault that `flags` raise under `controlWord`: the first raised
// exception whose mask bit is clear, in the order invalid, zero-divide,
// denormal, overflow, underflow, inexact; 0 when all of them are masked.
std::uint32_t FaultCodeFor(std::uint8_t flags, std::uint16_t controlWord);

}  // namespace extended::soft
