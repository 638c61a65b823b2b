// Multiply, divide and add with one rounding each, and the special cases of
// the x87 in the order it checks them: a NaN or unsupported operand first,
// then an invalid combination (0 x inf, 0 / 0, inf / inf, inf - inf), then
// division by zero, then the denormal-operand flag, which is raised by a
// denormal operand even when the result is exact (0 x denormal).
#include <bit>

#include "extended/exact_steps.h"
#include "extended/soft_parts.h"

namespace extended::soft {
namespace {

bool IsNaNOrUnsupported(const Operand& x) { return IsNaN(x) || x.kind == Kind::Unsupported; }

std::uint8_t DenormalConditions(const Operand& a, const Operand& b) {
    return DenormalCondition(a) | DenormalCondition(b);
}

Outcome Exact(Extended value, std::uint8_t conditions, std::uint16_t controlWord) {
    return {value, StatusFlags(conditions, controlWord)};
}

Outcome Invalid(std::uint16_t controlWord) { return {DefaultNaN(), StatusFlags(ConditionInvalid, controlWord)}; }

Normalized NormalizedOf(const Operand& x) { return {x.negative, x.exponent, x.significand}; }

bool MagnitudeBelow(const Operand& a, const Operand& b) {
    if (a.exponent != b.exponent) return a.exponent < b.exponent;
    return a.significand < b.significand;
}

// Both significands are placed at bits 125 to 62, leaving two bits of room
// for the carry of an addition. The smaller one is shifted right by the
// exponent difference d. For d <= 62 no bit is lost and the sum or
// difference is exact. For larger d the lost bits are kept as a sticky 1 in
// bit 0; the result then has its leading bit at 124 or above, so that 1
// stays more than 60 bits below the rounding position, and it never
// changes the round bit: an exact difference and the computed one lie
// strictly between the same two multiples of 2 units of bit 0, and every
// rounding boundary is such a multiple.
Outcome AddFinite(const Operand& a, const Operand& b, std::uint8_t conditions, std::uint16_t controlWord) {
    const bool aBelow = MagnitudeBelow(a, b);
    const Operand& big = aBelow ? b : a;
    const Operand& small = aBelow ? a : b;
    const Uint128 bigBits{big.significand >> 2, big.significand << 62};
    const Uint128 smallBits = ShiftRightSticky({small.significand >> 2, small.significand << 62},
                                               static_cast<std::uint32_t>(big.exponent - small.exponent));
    const bool subtract = a.negative != b.negative;
    const Uint128 sum = subtract ? Subtract128(bigBits, smallBits) : Add128(bigBits, smallBits);
    if (sum.high == 0 && sum.low == 0) return Exact(Zero(false), conditions, controlWord);  // x - x is +0
    const int shift = LeadingZeros128(sum);
    // The value is sum x 2^(big.exponent - 125); its leading bit lies at 127 - shift.
    const Unrounded exact{big.negative, big.exponent + 2 - shift, ShiftLeft(sum, static_cast<std::uint32_t>(shift))};
    return RoundedOutcome(exact, conditions, controlWord);
}

// A lone finite operand, as zero plus it gives it: through rounding, so that
// a denormal stays denormal (tiny and exact) and a pseudo-denormal becomes
// the normal number it stands for.
Outcome Alone(const Operand& x, std::uint8_t conditions, std::uint16_t controlWord) {
    return RoundedOutcome({x.negative, x.exponent, {x.significand, 0}}, conditions, controlWord);
}

}  // namespace

Outcome MultiplyUnder(Extended a, Extended b, std::uint16_t controlWord) {
    const Operand x = Unpack(a), y = Unpack(b);
    if (IsNaNOrUnsupported(x) || IsNaNOrUnsupported(y)) return NaNOperandOutcome(x, y, controlWord);
    const bool negative = x.negative != y.negative;
    const bool anyInfinity = x.kind == Kind::Infinity || y.kind == Kind::Infinity;
    const bool anyZero = x.kind == Kind::Zero || y.kind == Kind::Zero;
    if (anyInfinity && anyZero) return Invalid(controlWord);
    const std::uint8_t denormal = DenormalConditions(x, y);
    if (anyInfinity) return Exact(Infinity(negative), denormal, controlWord);
    if (anyZero) return Exact(Zero(negative), denormal, controlWord);
    return RoundedOutcome(ExactProduct(NormalizedOf(x), NormalizedOf(y)), denormal, controlWord);
}

Outcome DivideUnder(Extended a, Extended b, std::uint16_t controlWord) {
    const Operand x = Unpack(a), y = Unpack(b);
    if (IsNaNOrUnsupported(x) || IsNaNOrUnsupported(y)) return NaNOperandOutcome(x, y, controlWord);
    const bool negative = x.negative != y.negative;
    if (x.kind == y.kind && (x.kind == Kind::Infinity || x.kind == Kind::Zero)) return Invalid(controlWord);
    const std::uint8_t denormal = DenormalConditions(x, y);
    if (x.kind == Kind::Infinity) return Exact(Infinity(negative), denormal, controlWord);
    if (y.kind == Kind::Infinity) return Exact(Zero(negative), denormal, controlWord);
    if (y.kind == Kind::Zero) return Exact(Infinity(negative), ConditionZeroDivide | denormal, controlWord);
    if (x.kind == Kind::Zero) return Exact(Zero(negative), denormal, controlWord);
    return RoundedOutcome(RoundableQuotient(NormalizedOf(x), NormalizedOf(y)), denormal, controlWord);
}

Outcome AddUnder(Extended a, Extended b, std::uint16_t controlWord) {
    const Operand x = Unpack(a), y = Unpack(b);
    if (IsNaNOrUnsupported(x) || IsNaNOrUnsupported(y)) return NaNOperandOutcome(x, y, controlWord);
    if (x.kind == Kind::Infinity && y.kind == Kind::Infinity) {
        if (x.negative != y.negative) return Invalid(controlWord);
        return Exact(a, 0, controlWord);
    }
    const std::uint8_t denormal = DenormalConditions(x, y);
    if (x.kind == Kind::Infinity) return Exact(a, denormal, controlWord);
    if (y.kind == Kind::Infinity) return Exact(b, denormal, controlWord);
    if (x.kind == Kind::Zero && y.kind == Kind::Zero) return Exact(Zero(x.negative && y.negative), 0, controlWord);
    if (x.kind == Kind::Zero) return Alone(y, denormal, controlWord);
    if (y.kind == Kind::Zero) return Alone(x, denormal, controlWord);
    return AddFinite(x, y, denormal, controlWord);
}

}  // namespace extended::soft
