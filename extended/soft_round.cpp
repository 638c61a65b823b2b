// Rounding to nearest, ties to even, into a binary format.
//
// Guard, round and sticky: the significand to round has 128 bits, of which
// the format keeps the top `precision` (fewer for a denormal result). Of
// the bits below, only the first (the round bit) and whether any other is
// 1 (sticky) decide: round bit 0 rounds down, round bit 1 with sticky 1
// rounds up, and round bit 1 with sticky 0 is a tie that goes to the even
// neighbour. The callers keep every bit exact down to the rounding position
// plus one and may summarise the rest as a 1 in bit 0; since the rounding
// position is at least 63 bits above bit 0, that changes neither bit.
//
// Tininess is judged after rounding, as the x87 does: a result is tiny
// when, rounded to `precision` bits with an unbounded exponent, it lies
// below the smallest normal number. A value just below it that rounds up
// to it is therefore not tiny.
#include "extended/round_nearest_even.h"
#include "extended/soft_parts.h"

namespace extended::soft {
namespace {

struct Kept {
    std::uint64_t bits;  // the kept bits, 2^width when rounding carried out of them (width < 64)
    bool inexact;
    bool carried;  // rounding carried out of the top of the kept bits
};

// Drops the low `drop` bits (64 or more) of `significand`, whose bit 127 is
// set, rounding to nearest even; 128 - drop bits are kept.
Kept RoundAt(Uint128 significand, std::int64_t drop) {
    if (drop > 128) return {0, true, false};  // everything lies below half of the last place
    // Keep two extra bits: bit 1 is the round bit, bit 0 the sticky summary.
    const Uint128 shifted = ShiftRightSticky(significand, static_cast<std::uint32_t>(drop - 2));
    std::uint64_t bits = (shifted.high << (64 - 2)) | (shifted.low >> 2);
    // The round bit moves to bit 63 and the sticky bit to bit 62: the bits
    // below the kept ones, left-aligned, as the one rounding rule reads them.
    const std::uint64_t below = shifted.low << (64 - 2);
    const bool roundUp = TiesToEvenIncrement(bits, below) != 0;
    // Only a kept field of all ones carries out: to 0 for a 64-bit field, to 2^width otherwise.
    const bool carried =
        roundUp && (drop == 64 ? bits == ~std::uint64_t{0} : bits + 1 == std::uint64_t{1} << (128 - drop));
    if (roundUp) ++bits;
    return {bits, below != 0, carried};
}

}  // namespace

Rounded RoundToFormat(const Unrounded& value, const Format& format) {
    const std::int64_t normalDrop = 128 - std::int64_t{format.precision};
    const Kept unbounded = RoundAt(value.significand, normalDrop);
    if (value.exponent >= format.minExponent) {
        std::int32_t exponent = value.exponent;
        std::uint64_t bits = unbounded.bits;
        if (unbounded.carried) {  // 2^precision: the next binade's first value
            bits = std::uint64_t{1} << (format.precision - 1);
            ++exponent;
        }
        const std::uint8_t inexact = unbounded.inexact ? ConditionInexact : 0;
        if (exponent > format.maxExponent) return {0, 0, static_cast<std::uint8_t>(ConditionOverflow | inexact)};
        return {exponent, bits, inexact};
    }
    // Below the normal range: tiny unless rounding lifts it to the smallest
    // normal. The result keeps the exponent of the smallest normal and loses
    // as many more bits as the exponent lies below it.
    const bool tiny = !(value.exponent == format.minExponent - 1 && unbounded.carried);
    const Kept denormal = RoundAt(value.significand, normalDrop + (format.minExponent - value.exponent));
    const std::uint8_t conditions =
        static_cast<std::uint8_t>((tiny ? ConditionTiny : 0) | (denormal.inexact ? ConditionInexact : 0) |
                                  (unbounded.inexact ? ConditionInexactBeforeDenormalizing : 0));
    // A carry here gives 2^(precision - 1): the smallest normal, already in place.
    return {format.minExponent, denormal.bits, conditions};
}

Outcome RoundedOutcome(const Unrounded& value, std::uint8_t conditions, std::uint16_t controlWord) {
    const Rounded rounded = RoundToFormat(value, ExtendedFormat);
    conditions |= rounded.conditions;
    const std::uint8_t flags = StatusFlags(conditions, controlWord);
    if ((conditions & ConditionOverflow) != 0) return {Infinity(value.negative), flags};
    const bool normal = (rounded.significand & IntegerBit) != 0;
    const auto biased = normal ? static_cast<std::uint32_t>(rounded.exponent + ExponentBias) : 0U;
    return {Pack(value.negative, biased, rounded.significand), flags};
}

}  // namespace extended::soft
