// Random operands for comparing the software extended arithmetic with a
// reference, drawn to hit what is hard to get right: ties and near-ties at
// every rounding position, carries out of the significand, cancellation,
// results that overflow or underflow into denormals, integers near 2^63 and
// 2^64, zeros of both signs, NaNs and the encodings the x87 refuses.
#pragma once

#include <bit>
#include <cstdint>
#include <random>

#include "extended/extended.h"
#include "extended/uint128.h"

namespace extended::test {

inline constexpr std::uint32_t Bias = 16383;

class Draw {
public:
    explicit Draw(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Bits() { return random_(); }
    std::uint32_t Below(std::uint32_t count) { return static_cast<std::uint32_t>(random_() % count); }
    bool OneIn(std::uint32_t count) { return Below(count) == 0; }
    std::int32_t Between(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(Below(static_cast<std::uint32_t>(high - low + 1)));
    }

    // A significand with the integer bit set, in one of the shapes that make
    // products, quotients and sums land on or next to rounding boundaries.
    std::uint64_t Significand() {
        switch (Below(10)) {
            case 0: {  // few bits: exact products, ties after shifts
                std::uint64_t s = IntegerBit;
                for (std::uint32_t n = Below(4); n > 0; --n) s |= std::uint64_t{1} << Below(63);
                return s;
            }
            case 1: return ~std::uint64_t{0} << Below(64);                      // a run of ones from the top: carries
            case 2: return IntegerBit | (Bits() >> Between(1, 63));             // leading zeros after the integer bit
            case 3: return IntegerBit | ((std::uint64_t{1} << Below(63)) - 1);  // ones at the bottom
            case 4: {                                                           // a small odd integer, left-aligned
                const std::uint64_t odd = (Bits() & 0xFFFF) | 1;
                return odd << std::countl_zero(odd);
            }
            case 5: return TenToThe(Below(28));  // the formatter's exact powers of ten
            case 6: return WithTail(IntegerBit | Bits(), Between(1, 63));
            default: return IntegerBit | Bits();
        }
    }

    // Sets the low `count` bits to a pattern at or next to half of the last place kept.
    std::uint64_t WithTail(std::uint64_t s, std::int32_t count) {
        if (count <= 0 || count >= 64) return s;
        const std::uint64_t half = std::uint64_t{1} << (count - 1);
        const std::uint64_t mask = (std::uint64_t{1} << count) - 1;
        const std::uint64_t tails[] = {half, half - 1, half + 1, 0, mask, 1};
        return (s & ~mask) | tails[Below(6)];
    }

    std::uint32_t BiasedExponent() {
        switch (Below(8)) {
            case 0: return static_cast<std::uint32_t>(Between(1, 0x7FFE));
            case 1: return static_cast<std::uint32_t>(Between(1, 140));                    // the bottom of the range
            case 2: return static_cast<std::uint32_t>(Between(0x7FFE - 140, 0x7FFE));      // the top
            case 3: return static_cast<std::uint32_t>(Between(Bias - 1100, Bias - 1000));  // double subnormals
            case 4: return static_cast<std::uint32_t>(Between(Bias + 1000, Bias + 1030));  // double overflow
            default: return static_cast<std::uint32_t>(Between(Bias - 80, Bias + 80));
        }
    }

    Extended Special() {
        const bool negative = OneIn(2);
        const std::uint16_t sign = negative ? 0x8000 : 0;
        const std::uint64_t payload = Bits() >> 2;
        switch (Below(9)) {
            case 0: return {0, sign};
            case 1: return {IntegerBit, static_cast<std::uint16_t>(sign | 0x7FFF)};
            case 2: return {IntegerBit | 0x4000000000000000U | payload, static_cast<std::uint16_t>(sign | 0x7FFF)};
            case 3: return {IntegerBit | (payload | 1), static_cast<std::uint16_t>(sign | 0x7FFF)};  // signaling
            case 4: return {0xC000000000000000U, 0xFFFF};                                            // indefinite
            case 5: return {Bits() >> Below(64) & ~IntegerBit, sign};                                // denormal
            case 6: return {IntegerBit | Bits(), sign};                                              // pseudo-denormal
            case 7:
                return {Bits() >> 1, static_cast<std::uint16_t>(sign | Between(1, 0x7FFF))};  // unnormal, pseudo-NaN
            default: return {WithTail(Bits() >> 1, Between(1, 63)) & ~IntegerBit, sign};      // denormal with a tail
        }
    }

    Extended Operand() {
        if (OneIn(12)) return Special();
        const std::uint16_t sign = OneIn(2) ? 0x8000 : 0;
        return {Significand(), static_cast<std::uint16_t>(sign | BiasedExponent())};
    }

    // A finite operand whose exponent field is `biased`, when that is in range.
    Extended WithExponent(Extended x, std::int64_t biased) {
        if (biased < 1 || biased > 0x7FFE) return x;
        return {x.significand, static_cast<std::uint16_t>((x.signExponent & 0x8000) | biased)};
    }

    // An exponent sum or difference that lands near the edges of the range.
    std::int64_t EdgeTarget() {
        switch (Below(4)) {
            case 0: return Between(-16382 - 70, -16382 + 3);    // underflow into denormals
            case 1: return Between(-16382 - 200, -16382 - 60);  // below the smallest denormal
            case 2: return Between(16383 - 3, 16383 + 2);       // overflow
            default: return Between(-60, 60);
        }
    }

    static std::uint64_t TenToThe(std::uint32_t power) {
        std::uint64_t value = 1;
        for (std::uint32_t i = 0; i < power && i < 19; ++i) value *= 10;
        const std::uint64_t s = power < 20 ? value : IntegerBit;
        return s << std::countl_zero(s);
    }

private:
    std::mt19937_64 random_;
};

inline std::uint32_t ExponentField(Extended x) { return x.signExponent & 0x7FFFU; }
inline bool IsFiniteNormal(Extended x) { return ExponentField(x) != 0 && ExponentField(x) != 0x7FFF; }

struct OperandPair {
    Extended a;
    Extended b;
};

// Products that land near the edges of the range once in three. Once in
// six b is a's reciprocal give or take a unit, so that the product lies
// within an ulp or so of a power of two: from below, rounding may carry it
// onto the power, which decides tininess at the smallest normal and
// overflow at the top.
inline OperandPair MultiplyOperands(Draw& draw) {
    const Extended a = draw.Operand();
    Extended b = draw.Operand();
    if (draw.OneIn(6) && IsFiniteNormal(a) && IsFiniteNormal(b) && a.significand > IntegerBit) {
        // floor(2^127 / a) lies in (2^63, 2^64) for a in (2^63, 2^64); an
        // unnormal a (integer bit clear) would not give a 64-bit quotient.
        const std::uint64_t reciprocal = portable_wide::Divide({IntegerBit, 0}, a.significand).quotient;
        b.significand = (reciprocal + static_cast<std::uint64_t>(draw.Between(-1, 1))) | IntegerBit;
        const std::int64_t powers[] = {-16382, -16382, 16384, draw.EdgeTarget()};  // the product is near 2^power
        b = draw.WithExponent(b, powers[draw.Below(4)] - 1 - (std::int64_t{ExponentField(a)} - Bias) + Bias);
    } else if (draw.OneIn(3) && IsFiniteNormal(a) && IsFiniteNormal(b)) {
        b = draw.WithExponent(b, draw.EdgeTarget() - (std::int64_t{ExponentField(a)} - Bias) + Bias);
    }
    return {a, b};
}

// Quotients near 1, 2 and 1/2 (a close to b), and near the edges of the range.
inline OperandPair DivideOperands(Draw& draw) {
    Extended a = draw.Operand();
    const Extended b = draw.Operand();
    if (draw.OneIn(4) && IsFiniteNormal(b)) {
        const std::uint64_t near = b.significand + static_cast<std::uint64_t>(draw.Between(-3, 3));
        a = {near | IntegerBit, a.signExponent};
    }
    if (draw.OneIn(3) && IsFiniteNormal(a) && IsFiniteNormal(b)) {
        a = draw.WithExponent(a, draw.EdgeTarget() + (std::int64_t{ExponentField(b)} - Bias) + Bias);
    }
    return {a, b};
}

// Exponent differences around the width of the significand, and cancellation.
inline OperandPair AddOperands(Draw& draw) {
    const Extended a = draw.Operand();
    Extended b = draw.Operand();
    if (!IsFiniteNormal(a) || !IsFiniteNormal(b)) return {a, b};
    switch (draw.Below(4)) {
        case 0: {
            constexpr std::int32_t Distances[] = {0, 1, 2, 3, 62, 63, 64, 65, 66, 127, 128, 129};
            const std::int32_t d = draw.OneIn(2) ? Distances[draw.Below(12)] : draw.Between(0, 200);
            return {a, draw.WithExponent(b, std::int64_t{ExponentField(a)} - d)};
        }
        case 1: {  // b close to -a
            const std::uint64_t near = a.significand + static_cast<std::uint64_t>(draw.Between(-2, 2));
            if ((near & IntegerBit) == 0) return {a, a};
            return {a,
                    {draw.OneIn(4) ? near & ~IntegerBit : near, static_cast<std::uint16_t>(a.signExponent ^ 0x8000)}};
        }
        default: return {a, b};
    }
}

// Half the time a tail at the double's rounding position, which moves up in
// the double's subnormal range.
inline Extended ToDoubleOperand(Draw& draw) {
    Extended a = draw.Operand();
    if (IsFiniteNormal(a) && draw.OneIn(2)) {
        const std::int32_t exponent = static_cast<std::int32_t>(ExponentField(a)) - static_cast<std::int32_t>(Bias);
        const std::int32_t dropped = 11 + (exponent < -1022 ? -1022 - exponent : 0);
        a.significand = draw.WithTail(a.significand, dropped) | IntegerBit;
    }
    return a;
}

// Half the time magnitudes from 1/8 to 2^66 with a tail at the binary point:
// x.5 and its neighbours, and integers near 2^63 and 2^64.
inline Extended RoundToIntegerOperand(Draw& draw) {
    Extended a = draw.Operand();
    if (IsFiniteNormal(a) && draw.OneIn(2)) {
        const std::int32_t exponent = draw.Between(-3, 66);
        a = draw.WithExponent(a, exponent + std::int64_t{Bias});
        a.significand = draw.WithTail(a.significand, 63 - exponent) | IntegerBit;
    }
    return a;
}

inline std::int64_t Int64Operand(Draw& draw) {
    switch (draw.Below(5)) {
        case 0: return static_cast<std::int64_t>(draw.Bits());
        case 1: return INT64_MAX - draw.Between(0, 1000);  // near 2^63
        case 2: return INT64_MIN + draw.Between(0, 1000);  // near -2^63
        case 3: return draw.Between(-1000, 1000);          // zero and small values
        default: {
            const auto magnitude = static_cast<std::int64_t>(draw.Bits() >> draw.Between(1, 63));
            return draw.OneIn(2) ? -magnitude : magnitude;
        }
    }
}

// The bits of a double: subnormals, zeros, NaNs, infinities and powers of two often.
inline std::uint64_t DoubleOperandBits(Draw& draw) {
    std::uint64_t bits = draw.Bits();
    switch (draw.Below(6)) {
        case 0: return bits & 0x800FFFFFFFFFFFFFU;
        case 1: return (bits & 0x8000000000000000U) | (bits >> draw.Below(64) & 0x000FFFFFFFFFFFFFU);
        case 2: return bits | 0x7FF0000000000000U;
        case 3: return bits & 0xFFF0000000000000U;
        default: return bits;
    }
}

// Equal values, opposite signs, neighbours one unit apart, or anything.
inline OperandPair ComparisonOperands(Draw& draw) {
    const Extended a = draw.Operand();
    switch (draw.Below(5)) {
        case 0: return {a, a};
        case 1: return {a, {a.significand, static_cast<std::uint16_t>(a.signExponent ^ 0x8000)}};
        case 2: return {a, {a.significand + static_cast<std::uint64_t>(draw.Between(-1, 1)), a.signExponent}};
        default: return {a, draw.Operand()};
    }
}

}  // namespace extended::test
