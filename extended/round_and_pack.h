// Rounding to nearest, ties to even, into a binary format, and the packing
// of a rounded extended result into its fields: the one routine that every
// rounded result of the system goes through (the software operations, the
// store to a double, the conversion of a 128-bit integer in both forms).
// Inline in a header so that the x87 form, which has no other software
// operation, builds it too.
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
#pragma once

#include <cstdint>

#include "extended/constants.h"
#include "extended/extended.h"
#include "extended/round_nearest_even.h"
#include "extended/uint128.h"

namespace extended::soft {

// A binary format: significand bits with the integer bit, and the exponent
// range of its normal numbers.
struct Format {
    std::uint32_t precision;
    std::int32_t minExponent;
    std::int32_t maxExponent;
};
inline constexpr Format ExtendedFormat{64, -16382, 16383};
inline constexpr Format DoubleFormat{53, -1022, 1023};

// A non-zero result before rounding: value = significand x 2^(exponent - 127)
// with bit 127 of the significand set. Bits far below the rounding position
// may be a sticky summary (a 1 standing for any non-zero tail).
struct Unrounded {
    bool negative;
    std::int32_t exponent;
    Uint128 significand;
};

// `significand` holds `precision` bits, right-aligned; with its top bit set
// the value is significand x 2^(exponent - precision + 1), a normal number;
// with it clear, exponent is minExponent and the value is denormal or zero.
// On ConditionOverflow (below) the fields have no meaning.
struct Rounded {
    std::int32_t exponent;
    std::uint64_t significand;
    std::uint8_t conditions;
};

// What rounding finds, in the bit positions of the status flags they lead
// to (soft_core.h); whether a flag is raised also depends on the masks.
inline constexpr std::uint8_t ConditionOverflow = 0x08;
inline constexpr std::uint8_t ConditionTiny = 0x10;  // where underflow sits
inline constexpr std::uint8_t ConditionInexact = 0x20;
// A tiny result that rounding to the full precision, before denormalizing,
// already made inexact: what an unmasked underflow reports as inexact.
inline constexpr std::uint8_t ConditionInexactBeforeDenormalizing = 0x40;

namespace rounding {

struct Kept {
    std::uint64_t bits;  // the kept bits, 2^width when rounding carried out of them (width < 64)
    bool inexact;
    bool carried;  // rounding carried out of the top of the kept bits
};

// Drops the low `drop` bits (64 or more) of `significand`, whose bit 127 is
// set, rounding to nearest even; 128 - drop bits are kept.
inline Kept RoundAt(Uint128 significand, std::int64_t drop) {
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

}  // namespace rounding

inline Rounded RoundToFormat(const Unrounded& value, const Format& format) {
    const std::int64_t normalDrop = 128 - std::int64_t{format.precision};
    const rounding::Kept unbounded = rounding::RoundAt(value.significand, normalDrop);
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
    const rounding::Kept denormal =
        rounding::RoundAt(value.significand, normalDrop + (format.minExponent - value.exponent));
    const std::uint8_t conditions =
        static_cast<std::uint8_t>((tiny ? ConditionTiny : 0) | (denormal.inexact ? ConditionInexact : 0) |
                                  (unbounded.inexact ? ConditionInexactBeforeDenormalizing : 0));
    // A carry here gives 2^(precision - 1): the smallest normal, already in place.
    return {format.minExponent, denormal.bits, conditions};
}

// An extended result rounded and packed: its fields, an infinity when it
// overflows, and what rounding found.
struct Packed {
    ExtendedBits bits;
    std::uint8_t conditions;
};

inline Packed RoundAndPack(const Unrounded& value) {
    const Rounded rounded = RoundToFormat(value, ExtendedFormat);
    if ((rounded.conditions & ConditionOverflow) != 0) {
        return {{value.negative, SpecialExponent, IntegerBit}, rounded.conditions};
    }
    const bool normal = (rounded.significand & IntegerBit) != 0;
    const auto biased = normal ? static_cast<std::uint16_t>(rounded.exponent + ExponentBias) : std::uint16_t{0};
    return {{value.negative, biased, rounded.significand}, rounded.conditions};
}

}  // namespace extended::soft
