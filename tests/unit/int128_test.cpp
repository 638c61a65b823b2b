// Int128 against the compiler's own 128-bit integers, where it has them,
// and its rounding to extended at the ties that decide it.
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "extended/int128.h"

namespace extended {
namespace {

TEST(ExtendedFromInt128, RoundsToNearestEvenBeyond64Bits) {
    struct Row {
        std::uint64_t high, low;
        std::uint16_t exponent;  // biased
        std::uint64_t significand;
    };
    const Row rows[] = {
        {0, 1, 16383, 0x8000000000000000U},
        {0, 0xFFFFFFFFFFFFFFFFU, 16383 + 63, 0xFFFFFFFFFFFFFFFFU},  // 64 bits: exact
        {1, 0, 16383 + 64, 0x8000000000000000U},                    // 2^64
        {1, 1, 16383 + 64, 0x8000000000000000U},                    // 2^64 + 1: tie, to even (down)
        {1, 3, 16383 + 64, 0x8000000000000002U},                    // 2^64 + 3: tie, to even (up)
        {1, 2, 16383 + 64, 0x8000000000000001U},                    // exact
        {3, 0xFFFFFFFFFFFFFFFFU, 16383 + 66, 0x8000000000000000U},  // 2^66 - 1: carries out of the top
        {2, 0x8000000000000001U, 16383 + 65, 0xA000000000000000U},  // just below a tie: down
    };
    for (const Row& row : rows) {
        const ExtendedBits bits = BitsOf(ExtendedFromInt128({{row.high, row.low}}));
        EXPECT_FALSE(bits.negative);
        EXPECT_EQ(bits.biasedExponent, row.exponent) << row.high << ":" << row.low;
        EXPECT_EQ(bits.significand, row.significand) << row.high << ":" << row.low;
        const ExtendedBits negated = BitsOf(ExtendedFromInt128(Negate128({{row.high, row.low}})));
        EXPECT_TRUE(negated.negative);
        EXPECT_EQ(negated.significand, row.significand);
    }
    EXPECT_EQ(BitsOf(ExtendedFromInt128({{0, 0}})).biasedExponent, 0);
}

#if defined(__SIZEOF_INT128__)
__extension__ using Native128 = __int128;
__extension__ using NativeUnsigned128 = unsigned __int128;

Native128 AsNative(Int128 w) {
    return static_cast<Native128>((static_cast<NativeUnsigned128>(w.bits.high) << 64) | w.bits.low);
}

TEST(Int128, MatchesNative128BitArithmetic) {
    std::mt19937_64 random(20261214);
    // Operands of up to 34 bits of magnitude, as the classifier's differences, and some far larger.
    std::uniform_int_distribution<std::int64_t> small(-(std::int64_t{1} << 33), std::int64_t{1} << 33);
    std::uniform_int_distribution<std::int64_t> large(-(std::int64_t{1} << 62), std::int64_t{1} << 62);
    for (int i = 0; i < 200000; ++i) {
        auto& pick = i % 2 == 0 ? small : large;
        const std::int64_t a = pick(random), b = pick(random), c = pick(random), d = pick(random);
        const Int128 left = MultiplySigned64(a, b), right = MultiplySigned64(c, d);
        const Native128 nativeLeft = static_cast<Native128>(a) * b, nativeRight = static_cast<Native128>(c) * d;
        ASSERT_EQ(AsNative(left), nativeLeft);
        ASSERT_EQ(AsNative(SubtractSigned128(left, right)), nativeLeft - nativeRight);
        ASSERT_EQ(CompareSigned128(left, right), (nativeLeft > nativeRight) - (nativeLeft < nativeRight));
        ASSERT_EQ(Sign128(left), (nativeLeft > 0) - (nativeLeft < 0));
    }
}
#endif

}  // namespace
}  // namespace extended
