// Int128: the signed companion of Uint128, an exact signed 128-bit integer
// in two's complement on the same 64-bit halves, for the classifier's exact
// products. Its differences need 33 bits, its products 65 and its cross
// products 66: nothing here can wrap.
#pragma once

#include <cstdint>

#include "extended/uint128.h"

namespace extended {

struct Int128 {
    Uint128 bits;  // two's complement
};

inline bool IsNegative128(Int128 value) { return (value.bits.high >> 63) != 0; }

inline Int128 Negate128(Int128 value) { return {SubtractModular({0, 0}, value.bits)}; }

inline Int128 SubtractSigned128(Int128 a, Int128 b) { return {SubtractModular(a.bits, b.bits)}; }

// The magnitude of a value above -2^127, which every value here is.
inline Uint128 Magnitude128(Int128 value) { return IsNegative128(value) ? Negate128(value).bits : value.bits; }

// The exact product of two values of at most 63 bits of magnitude each: the
// product of the magnitudes is below 2^126, so its negation cannot wrap.
inline Int128 MultiplySigned64(std::int64_t a, std::int64_t b) {
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const Int128 product{wide::MultiplyFull(magnitude(a), magnitude(b))};
    return (a < 0) != (b < 0) ? Negate128(product) : product;
}

// -1, 0 or 1.
inline int Sign128(Int128 value) {
    if (IsNegative128(value)) return -1;
    return value.bits.high == 0 && value.bits.low == 0 ? 0 : 1;
}

// -1, 0 or 1.
inline int CompareSigned128(Int128 a, Int128 b) {
    if (IsNegative128(a) != IsNegative128(b)) return IsNegative128(a) ? -1 : 1;
    if (a.bits.high != b.bits.high) return a.bits.high < b.bits.high ? -1 : 1;
    if (a.bits.low != b.bits.low) return a.bits.low < b.bits.low ? -1 : 1;
    return 0;
}

}  // namespace extended
