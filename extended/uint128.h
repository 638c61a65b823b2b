// The one 128-bit toolkit of the system: unsigned 128-bit values on 64-bit
// halves, the full product of two 64-bit values and the division of a
// 128-bit value by a 64-bit one. The software extended real computes its
// significands with it, and the classifier's wide integers their products.
// Two forms with the same results: one on the compiler's 128-bit integer
// where it has one, and a portable one on 64-bit halves. Callers use `wide`:
// the first form where it exists, the portable one where it does not or
// where SEGMENTS_PORTABLE_UINT128 asks for it. The tests check the two forms
// against each other.
//
// The preconditions stated below are checked by assertions in the debug and
// sanitizer builds; the release builds define NDEBUG and compile them away.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

namespace extended {

struct Uint128 {
    std::uint64_t high;
    std::uint64_t low;
};

struct Quotient64 {
    std::uint64_t quotient;
    std::uint64_t remainder;
};

// Shift right by `count` (0 or more); every 1 bit shifted out is kept as a 1
// in bit 0 (sticky), so that the result still tells exact from inexact.
// Every count is allowed: each branch shifts a 64-bit half by 1 to 63 places.
inline Uint128 ShiftRightSticky(Uint128 value, std::uint32_t count) {
    if (count == 0) return value;
    if (count < 64) {
        const bool lost = (value.low << (64 - count)) != 0;
        return {value.high >> count, (value.high << (64 - count)) | (value.low >> count) | (lost ? 1U : 0U)};
    }
    if (count < 128) {
        const std::uint32_t inner = count - 64;
        const std::uint64_t kept = inner == 0 ? value.high : value.high >> inner;
        const std::uint64_t dropped = inner == 0 ? 0 : value.high << (64 - inner);
        return {0, kept | ((dropped | value.low) != 0 ? 1U : 0U)};
    }
    return {0, (value.high | value.low) != 0 ? 1U : 0U};
}

// Shift left by `count` from 0 to 127; the bits shifted out must be zero.
// Each branch shifts a 64-bit half by 1 to 63 places, never by 64 or more.
inline int LeadingZeros64(std::uint64_t value) { return std::countl_zero(value); }

inline int LeadingZeros128(Uint128 value) {
    return value.high != 0 ? LeadingZeros64(value.high) : 64 + LeadingZeros64(value.low);
}

inline Uint128 ShiftLeft(Uint128 value, std::uint32_t count) {
    assert(count < 128);
    if (count == 0) return value;
    // Bits shifted out would be lost: the count may not exceed the leading zeros.
    assert(static_cast<int>(count) <= LeadingZeros128(value));
    if (count < 64) return {(value.high << count) | (value.low >> (64 - count)), value.low << count};
    return {value.low << (count - 64), 0};
}

inline Uint128 Add128(Uint128 a, Uint128 b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1U : 0U), low};
}

// a - b modulo 2^128: the difference of two's complement values.
inline Uint128 SubtractModular(Uint128 a, Uint128 b) {
    return {a.high - b.high - (a.low < b.low ? 1U : 0U), a.low - b.low};
}

inline bool IsBelow128(Uint128 a, Uint128 b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

// a - b for a >= b: the exact difference, with no wrap.
inline Uint128 Subtract128(Uint128 a, Uint128 b) {
    assert(!IsBelow128(a, b));
    return SubtractModular(a, b);
}

namespace portable_wide {

inline constexpr std::uint64_t LowHalfMask = 0xFFFFFFFFU;

// The schoolbook product of 32-bit halves; no partial sum exceeds 64 bits.
inline Uint128 MultiplyFull(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & LowHalfMask, aHigh = a >> 32;
    const std::uint64_t bLow = b & LowHalfMask, bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & LowHalfMask) + (highLow & LowHalfMask);
    return {aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            (middle << 32) | (lowLow & LowHalfMask)};
}

// Restoring division one quotient bit at a time. Requires dividend.high <
// divisor, so the quotient fits in 64 bits; the running remainder then stays
// below the divisor, and a bit shifted out of it means it is at least 2^64,
// so above the divisor too.
inline Quotient64 Divide(Uint128 dividend, std::uint64_t divisor) {
    assert(dividend.high < divisor);
    std::uint64_t remainder = dividend.high;
    std::uint64_t low = dividend.low;
    std::uint64_t quotient = 0;
    for (int bit = 0; bit < 64; ++bit) {
        const bool carry = (remainder >> 63) != 0;
        remainder = (remainder << 1) | (low >> 63);
        low <<= 1;
        quotient <<= 1;
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            quotient |= 1;
        }
    }
    return {quotient, remainder};
}

}  // namespace portable_wide

#if defined(__SIZEOF_INT128__)
#define SEGMENTS_HAVE_BUILTIN_UINT128 1
namespace builtin_wide {

__extension__ typedef unsigned __int128 Builtin128;

inline Builtin128 Join(Uint128 value) { return (Builtin128{value.high} << 64) | value.low; }

inline Uint128 MultiplyFull(std::uint64_t a, std::uint64_t b) {
    const Builtin128 product = Builtin128{a} * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
}

// Requires dividend.high < divisor, so the quotient fits in 64 bits.
inline Quotient64 Divide(Uint128 dividend, std::uint64_t divisor) {
    assert(dividend.high < divisor);
    const Builtin128 whole = Join(dividend);
    const auto quotient = static_cast<std::uint64_t>(whole / divisor);
    return {quotient, static_cast<std::uint64_t>(whole - Builtin128{quotient} * divisor)};
}

}  // namespace builtin_wide
#endif

#if defined(SEGMENTS_HAVE_BUILTIN_UINT128) && !defined(SEGMENTS_PORTABLE_UINT128)
namespace wide = builtin_wide;
#else
namespace wide = portable_wide;
#endif

}  // namespace extended
