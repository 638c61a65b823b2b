// The exact cores of the software operations on finite non-zero values,
// for both forms: the full product, the quotient with its round and sticky
// bits, and the rounding to a whole number. The product and the quotient
// are then rounded by the one round-and-pack (round_and_pack.h).
#pragma once

#include <cstdint>

#include "extended/round_and_pack.h"
#include "extended/round_nearest_even.h"
#include "extended/uint128.h"

namespace extended::soft {

// A finite non-zero value: significand x 2^(exponent - 63), bit 63 of the
// significand set.
struct Normalized {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

// The product of two 64-bit significands is exact in 128 bits, so no
// sticky summary is needed: it lies in [2^126, 2^128) and at most one left
// shift normalizes it.
inline Unrounded ExactProduct(const Normalized& a, const Normalized& b) {
    const Uint128 product = wide::MultiplyFull(a.significand, b.significand);
    const bool top = (product.high & IntegerBit) != 0;
    return {a.negative != b.negative, a.exponent + b.exponent + (top ? 1 : 0), top ? product : ShiftLeft(product, 1)};
}

// The quotient to 64 bits plus its round and sticky bits. The dividend is
// placed so that the quotient lies in [2^63, 2^64): the significand times
// 2^63 when it is at least the divisor's (ratio in [1, 2)), times 2^64
// otherwise (ratio in [1/2, 1)). The remainder r then gives the round bit
// (2r >= divisor) and sticky (2r differs from 0 and from the divisor); these
// go into the top and bottom bits of the low half. A quotient of normal
// operands never lies exactly halfway, but a denormal result can, so the
// tie test matters.
inline Unrounded RoundableQuotient(const Normalized& a, const Normalized& b) {
    const bool atLeast = a.significand >= b.significand;
    const Uint128 dividend = atLeast ? Uint128{a.significand >> 1, a.significand << 63} : Uint128{a.significand, 0};
    const Quotient64 q = wide::Divide(dividend, b.significand);
    const std::uint64_t belowHalf = b.significand - q.remainder;  // 2r >= divisor exactly when r >= this
    const bool roundBit = q.remainder >= belowHalf;
    const bool sticky = roundBit ? q.remainder != belowHalf : q.remainder != 0;
    const std::uint64_t low = (roundBit ? IntegerBit : 0U) | (sticky ? 1U : 0U);
    return {a.negative != b.negative, a.exponent - b.exponent - (atLeast ? 0 : 1), {q.quotient, low}};
}

// The whole number nearest to the magnitude, ties to even, for an exponent
// from -1 to 62: 63 - exponent of the significand's bits are fraction, and
// rounding drops exactly those. The result is at most 2^63: no carry out.
struct Whole {
    std::uint64_t value;
    bool inexact;
};

inline Whole RoundToWhole(const Normalized& x) {
    const auto fractionBits = static_cast<std::uint32_t>(63 - x.exponent);  // 1 to 64
    const std::uint64_t whole = fractionBits == 64 ? 0 : x.significand >> fractionBits;
    const std::uint64_t fraction = x.significand << (64 - fractionBits);  // left-aligned
    return {whole + TiesToEvenIncrement(whole, fraction), fraction != 0};
}

}  // namespace extended::soft
