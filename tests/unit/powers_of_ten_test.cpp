// Recomputes every entry of the three power-of-ten tables from exact integer
// arithmetic: 10^n as a big integer, its top 64 bits rounded to nearest with
// ties to even, and the exponent of its leading bit. The tables must match
// bit for bit, since every scaled digit of the formatter depends on them.
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/big_natural.h"
#include "textio/format_real.h"

namespace textio {

using extended::Add;
using extended::ExponentBias;
using extended::ExtendedBits;
using test_support::BigNatural;

namespace {

// The extended value nearest to `exact`, ties to even.
ExtendedBits NearestExtended(const BigNatural& exact) {
    const std::uint32_t length = exact.BitLength();
    std::uint32_t exponent = length - 1;
    std::uint64_t significand = 0;
    for (std::uint32_t i = 0; i < 64; ++i) {
        significand <<= 1;
        if (length >= i + 1 && exact.Bit(length - 1 - i)) significand |= 1U;
    }
    if (length > 64) {
        const std::uint32_t firstDropped = length - 65;
        const bool half = exact.Bit(firstDropped);
        bool below = false;
        for (std::uint32_t i = 0; i < firstDropped && !below; ++i) below = exact.Bit(i);
        const bool roundUp = half && (below || (significand & 1U) != 0);
        if (roundUp && ++significand == 0) {  // carried out of 64 bits
            significand = 0x8000000000000000U;
            ++exponent;
        }
    }
    return {false, static_cast<std::uint16_t>(ExponentBias + exponent), significand};
}

// Checks the table entry for 10^power against the exact power.
void ExpectEntry(const ExtendedBits& entry, const BigNatural& exact, int power) {
    const ExtendedBits want = NearestExtended(exact);
    EXPECT_FALSE(entry.negative) << "10^" << power;
    EXPECT_EQ(entry.biasedExponent, want.biasedExponent) << "10^" << power;
    EXPECT_EQ(entry.significand, want.significand) << std::hex << "10^" << std::dec << power;
}

TEST(PowersOfTen, EveryEntryIsTheNearestExtendedToItsPower) {
    BigNatural power(1);
    int checked = 0;
    for (int n = 0; n <= 512 * PowersOfTenHighCount; ++n) {
        if (n < PowersOfTenLowCount) {
            ExpectEntry(PowersOfTenLow[n], power, n);
            ++checked;
        }
        if (n % 32 == 0 && n / 32 >= 1 && n / 32 <= PowersOfTenMidCount) {
            ExpectEntry(PowersOfTenMid[n / 32 - 1], power, n);
            ++checked;
        }
        if (n % 512 == 0 && n / 512 >= 1) {
            ExpectEntry(PowersOfTenHigh[n / 512 - 1], power, n);
            ++checked;
        }
        power.MultiplyBy(10);
    }
    EXPECT_EQ(checked, PowersOfTenLowCount + PowersOfTenMidCount + PowersOfTenHighCount);
}

// No power of ten above 10^27 lies exactly halfway between two extended
// values, so the table never reaches the tie rule; these check it directly.
TEST(PowersOfTen, ExactRoundingTiesToEvenAndCarries) {
    // 2^66 + addend has 67 bits: 3 are dropped, and half a unit is 4.
    struct Case {
        std::uint32_t addend;
        std::uint64_t significand;
    };
    const Case cases[] = {
        {3, 0x8000000000000000U},   // below half
        {4, 0x8000000000000000U},   // tie, the even significand stays
        {5, 0x8000000000000001U},   // above half
        {12, 0x8000000000000002U},  // tie on an odd significand rounds up
    };
    for (const Case& c : cases) {
        BigNatural value(1);
        for (int i = 0; i < 66; ++i) value.MultiplyBy(2);
        value.Add(BigNatural(c.addend));
        const ExtendedBits got = NearestExtended(value);
        EXPECT_EQ(got.biasedExponent, ExponentBias + 66) << c.addend;
        EXPECT_EQ(got.significand, c.significand) << c.addend;
    }
    // 2^65 - 1, 65 bits all ones, rounds up out of 64 bits to 2^65.
    BigNatural allOnes(1);
    for (int i = 0; i < 64; ++i) {
        allOnes.MultiplyBy(2);
        allOnes.Add(BigNatural(1));
    }
    const ExtendedBits carried = NearestExtended(allOnes);
    EXPECT_EQ(carried.biasedExponent, ExponentBias + 65);
    EXPECT_EQ(carried.significand, 0x8000000000000000U);
}

}  // namespace
}  // namespace textio
