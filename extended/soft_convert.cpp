// Conversions: from a 64-bit integer and from a double (both exact: the
// extended format holds every such value, double subnormals included), to
// a double (one rounding, with double subnormals and overflow to infinity)
// and to an integer in the extended format (one rounding, ties to even).
#include <bit>

#include "extended/exact_steps.h"
#include "extended/soft_parts.h"

namespace extended::soft {
namespace {

constexpr std::uint64_t DoubleSignBit = 0x8000000000000000U;
constexpr std::uint64_t DoubleFractionMask = 0x000FFFFFFFFFFFFFU;
constexpr std::uint64_t DoubleQuietBit = 0x0008000000000000U;
constexpr std::uint32_t DoubleSpecialExponent = 0x7FF;
constexpr std::int32_t DoubleBias = 1023;
constexpr std::uint64_t DoubleDefaultNaN = 0xFFF8000000000000U;
constexpr std::uint32_t DoubleFractionBits = 52;
// A subnormal double is its fraction x 2^-1074.
constexpr std::int32_t DoubleSubnormalExponent = 1 - DoubleBias - static_cast<std::int32_t>(DoubleFractionBits);
constexpr std::uint32_t FractionShift = 63 - DoubleFractionBits;  // a double fraction's place in the significand

Outcome Finite(bool negative, std::int32_t exponent, std::uint64_t normalized, std::uint8_t conditions,
               std::uint16_t controlWord) {
    return {Pack(negative, static_cast<std::uint32_t>(exponent + ExponentBias), normalized),
            StatusFlags(conditions, controlWord)};
}

double DoubleFromBits(bool negative, std::uint64_t biased, std::uint64_t fraction) {
    return std::bit_cast<double>((negative ? DoubleSignBit : 0U) | (biased << DoubleFractionBits) | fraction);
}

// The double that a NaN operand becomes: the top 52 fraction bits, quieted.
double DoubleNaN(const Operand& x) {
    if (x.kind == Kind::Unsupported) return std::bit_cast<double>(DoubleDefaultNaN);
    return DoubleFromBits(x.negative, DoubleSpecialExponent,
                          ((x.significand >> FractionShift) & DoubleFractionMask) | DoubleQuietBit);
}

}  // namespace

Outcome FromInt64Under(std::int64_t value) {
    if (value == 0) return {Zero(false), 0};
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const int shift = std::countl_zero(magnitude);
    return Finite(negative, 63 - shift, magnitude << shift, 0, 0);
}

Outcome FromDoubleUnder(double value, std::uint16_t controlWord) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits & DoubleSignBit) != 0;
    const auto biased = static_cast<std::uint32_t>((bits >> DoubleFractionBits) & DoubleSpecialExponent);
    const std::uint64_t fraction = bits & DoubleFractionMask;
    if (biased == DoubleSpecialExponent) {
        if (fraction == 0) return {Infinity(negative), 0};
        const bool signaling = (fraction & DoubleQuietBit) == 0;
        const Extended quiet = Pack(negative, SpecialExponent, IntegerBit | QuietBit | (fraction << FractionShift));
        return {quiet, StatusFlags(signaling ? ConditionInvalid : 0, controlWord)};
    }
    if (biased == 0) {
        if (fraction == 0) return {Zero(negative), 0};
        // A subnormal, fraction x 2^-1074, is a normal extended number.
        const int shift = std::countl_zero(fraction);
        return Finite(negative, 63 + DoubleSubnormalExponent - shift, fraction << shift, ConditionDenormal,
                      controlWord);
    }
    return Finite(negative, static_cast<std::int32_t>(biased) - DoubleBias, IntegerBit | (fraction << FractionShift), 0,
                  controlWord);
}

DoubleOutcome ToDoubleUnder(Extended value, std::uint16_t controlWord) {
    const Operand x = Unpack(value);
    switch (x.kind) {
        case Kind::Zero: return {DoubleFromBits(x.negative, 0, 0), 0};
        case Kind::Infinity: return {DoubleFromBits(x.negative, DoubleSpecialExponent, 0), 0};
        case Kind::QuietNaN: return {DoubleNaN(x), 0};
        case Kind::SignalingNaN:
        case Kind::Unsupported: return {DoubleNaN(x), StatusFlags(ConditionInvalid, controlWord)};
        case Kind::Finite: break;
    }
    // The 64-bit significand rounds to 53 bits; its lower 64 bits are zero.
    const Rounded rounded = RoundToFormat({x.negative, x.exponent, {x.significand, 0}}, DoubleFormat);
    const std::uint8_t flags = StoreStatusFlags(rounded.conditions, controlWord);
    if ((rounded.conditions & ConditionOverflow) != 0) {
        return {DoubleFromBits(x.negative, DoubleSpecialExponent, 0), flags};
    }
    const bool normal = (rounded.significand >> DoubleFractionBits) != 0;
    const auto biased = normal ? static_cast<std::uint64_t>(rounded.exponent + DoubleBias) : 0U;
    return {DoubleFromBits(x.negative, biased, rounded.significand & DoubleFractionMask), flags};
}

// The rounding position is the binary point (RoundToWhole). An exponent of
// 63 or more leaves no fraction; an exponent below -1 gives a magnitude
// below 1/2, so the rounding goes to zero, which keeps the sign.
Outcome RoundToIntegerUnder(Extended value, std::uint16_t controlWord) {
    const Operand x = Unpack(value);
    if (IsNaN(x) || x.kind == Kind::Unsupported) return NaNOperandOutcome(x, controlWord);
    if (x.kind != Kind::Finite) return {value, 0};
    const std::uint8_t denormal = DenormalCondition(x);
    if (x.exponent >= 63) return {value, 0};
    if (x.exponent < -1) return {Zero(x.negative), StatusFlags(denormal | ConditionInexact, controlWord)};
    const Whole integer = RoundToWhole({x.negative, x.exponent, x.significand});
    const std::uint8_t conditions = static_cast<std::uint8_t>(denormal | (integer.inexact ? ConditionInexact : 0));
    if (integer.value == 0) return {Zero(x.negative), StatusFlags(conditions, controlWord)};
    const int shift = std::countl_zero(integer.value);
    return Finite(x.negative, 63 - shift, integer.value << shift, conditions, controlWord);
}

}  // namespace extended::soft
