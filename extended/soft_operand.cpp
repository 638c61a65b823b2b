// Taking extended values apart and putting them together, and the NaN
// results of the x87: a NaN operand comes back quieted (bit 62 set); of
// two NaNs a quiet one wins over a signaling one, and between two of the
// same kind the larger significand wins. A signaling NaN or an unsupported
// encoding raises invalid; an unsupported encoding gives the default NaN.
#include <bit>

#include "extended/soft_parts.h"

namespace extended::soft {

Extended Pack(bool negative, std::uint32_t biasedExponent, std::uint64_t significand) {
    return {significand, static_cast<std::uint16_t>((negative ? 0x8000U : 0U) | (biasedExponent & SpecialExponent))};
}

Operand Unpack(Extended value) {
    const bool negative = (value.signExponent & 0x8000U) != 0;
    const std::uint32_t field = value.signExponent & SpecialExponent;
    const std::uint64_t significand = value.significand;
    if (field == SpecialExponent) {
        if ((significand & IntegerBit) == 0) return {Kind::Unsupported, negative, false, 0, significand};
        if ((significand & ~IntegerBit) == 0) return {Kind::Infinity, negative, false, 0, significand};
        const Kind nan = (significand & QuietBit) != 0 ? Kind::QuietNaN : Kind::SignalingNaN;
        return {nan, negative, false, 0, significand};
    }
    if (field == 0) {
        if (significand == 0) return {Kind::Zero, negative, false, 0, 0};
        // Denormal: significand x 2^(1 - 16383 - 63), the scale of the smallest
        // normal exponent; normalized here so that the operations see one form.
        const int shift = std::countl_zero(significand);
        return {Kind::Finite, negative, true, 1 - ExponentBias - shift, significand << shift};
    }
    if ((significand & IntegerBit) == 0) return {Kind::Unsupported, negative, false, 0, significand};
    return {Kind::Finite, negative, false, static_cast<std::int32_t>(field) - ExponentBias, significand};
}

namespace {

Extended Quieted(const Operand& nan) { return Pack(nan.negative, SpecialExponent, nan.significand | QuietBit); }

const Operand& ChosenNaN(const Operand& a, const Operand& b) {
    if (!IsNaN(b)) return a;
    if (!IsNaN(a)) return b;
    if (a.kind != b.kind) return a.kind == Kind::QuietNaN ? a : b;
    return b.significand > a.significand ? b : a;
}

}  // namespace

Outcome NaNOperandOutcome(const Operand& a, const Operand& b, std::uint16_t controlWord) {
    if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported) {
        return {DefaultNaN(), StatusFlags(ConditionInvalid, controlWord)};
    }
    const std::uint8_t conditions = RaisesInvalid(a) || RaisesInvalid(b) ? ConditionInvalid : 0;
    return {Quieted(ChosenNaN(a, b)), StatusFlags(conditions, controlWord)};
}

Outcome NaNOperandOutcome(const Operand& a, std::uint16_t controlWord) { return NaNOperandOutcome(a, a, controlWord); }

}  // namespace extended::soft
