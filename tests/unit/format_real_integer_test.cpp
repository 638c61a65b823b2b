// The formatter's integer steps against the extended operations they stand
// in for, bit for bit, on random operands and on operands built to land on
// or next to a rounding boundary; and the digits spelled from the rounded
// integer against the full digit string.
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "platform/fpu.h"
#include "textio/format_real.h"
#include "textio/format_real_integer.h"

namespace textio {

// The extended operations and encodings that the cases are built from.
using namespace extended;

namespace {

// Denormal, underflow and precision exceptions are masked here; invalid, zero-divide and overflow
// are not, so the operands drawn under this word must keep clear of those three.
constexpr std::uint16_t ProgramControlWord = 0x1332;  // 64 bits, to nearest, precision masked
constexpr std::uint16_t ResetControlWord = 0x037F;
constexpr int Draws = 200000;

// A magnitude stands for significand / 2^63 x 2^exponent, so IntegerBit with exponent 0 is 1.0.
// The sign is always positive, and the biased exponent must stay inside the normal range.
Extended ToExtended(Magnitude m) {
    return ExtendedFromBits({false, static_cast<std::uint16_t>(m.exponent + ExponentBias), m.significand});
}

// The inverse of ToExtended. The checks are EXPECT because ASSERT needs a function returning void.
// A biased exponent of 0 means zero or a subnormal, which has no normalized magnitude.
Magnitude ToMagnitude(Extended x) {
    const ExtendedBits bits = BitsOf(x);
    EXPECT_FALSE(bits.negative);
    EXPECT_NE(bits.biasedExponent, 0);
    return {bits.significand, std::int64_t{bits.biasedExponent} - ExponentBias};
}

// Compares bits, not values within a tolerance. The operands a and b serve the failure message
// only. ASSERT leaves just this helper, so the caller's loop goes on after a mismatch.
void ExpectSame(Magnitude fromIntegers, Extended fromFpu, Magnitude a, Magnitude b) {
    const Magnitude expected = ToMagnitude(fromFpu);
    ASSERT_TRUE(fromIntegers.significand == expected.significand && fromIntegers.exponent == expected.exponent)
        << std::hex << "operands " << a.significand << " x 2^" << std::dec << a.exponent << " and " << std::hex
        << b.significand << " x 2^" << std::dec << b.exponent;
}

class IntegerSteps : public testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp before the program's control word is loaded; TearDown still
        // runs.
        if (!IntegerStepsAvailable()) GTEST_SKIP() << "this build has no 128-bit integers; the FPU runs every step";
        platform::ResetFpu(ProgramControlWord);
    }
    void TearDown() override { platform::ResetFpu(ResetControlWord); }

    // IntegerStepsMatchTheFpu also looks at the current control word, so it is asked under one it
    // accepts. The reset word stays loaded afterwards, which is why SetUp loads the program's word
    // after this call.
    static bool IntegerStepsAvailable() {
        platform::ResetFpu(ResetControlWord);
        return IntegerStepsMatchTheFpu();
    }

    Magnitude Random(std::int64_t lowestExponent, std::int64_t highestExponent) {
        std::uniform_int_distribution<std::int64_t> exponent(lowestExponent, highestExponent);
        // Setting the top bit keeps the significand normalized. Both exponent bounds are
        // inclusive.
        return {random() | IntegerBit, exponent(random)};
    }

    // Significands that make products land on or next to a rounding boundary.
    std::uint64_t Awkward() {
        // Example of a tie: 0xC000000000000000 x 0x8000000000000001 / 2^63 is 0xC000000000000001
        // and a half, which goes to the even 0xC000000000000002. Every pattern has its top bit
        // set.
        static constexpr std::uint64_t Patterns[] = {IntegerBit,          IntegerBit | 1,      0xC000000000000000U,
                                                     0xA000000000000000U, 0xFFFFFFFFFFFFFFFFU, 0xFFFFFFFFFFFFFFFEU,
                                                     0x8000000000000003U, 0xB1A2BC2EC5000000U};
        return Patterns[random() % std::size(Patterns)];
    }

    // Each test gets a new fixture and so restarts the same sequence, which makes a failure
    // repeatable.
    std::mt19937_64 random{2024};
};

TEST_F(IntegerSteps, MultiplyRoundsAsTheFpu) {
    for (int i = 0; i < Draws; ++i) {
        Magnitude a = Random(-70, 70);
        Magnitude b = Random(-70, 70);
        if (i % 3 == 1) b.significand = Awkward();
        if (i % 3 == 2) a.significand = Awkward() | (random() & 0xFF), b.significand = Awkward();
        ExpectSame(MultiplyMagnitudes(a, b), Multiply(ToExtended(a), ToExtended(b)), a, b);
    }
}

TEST_F(IntegerSteps, DivideRoundsAsTheFpu) {
    for (int i = 0; i < Draws; ++i) {
        const Magnitude a = Random(-70, 70);
        Magnitude b = Random(-70, 70);
        if (i % 2 == 1) {
            // The table holds biased exponents, while a magnitude needs the unbiased one.
            b = {PowersOfTenLow[i % PowersOfTenLowCount].significand,
                 std::int64_t{PowersOfTenLow[i % PowersOfTenLowCount].biasedExponent} - ExponentBias};
        }
        if (i % 7 == 3) b.significand = Awkward();
        ExpectSame(DivideMagnitudes(a, b), Divide(ToExtended(a), ToExtended(b)), a, b);
    }
}

TEST_F(IntegerSteps, RoundToIntegerAsTheFpu) {
    for (int i = 0; i < Draws; ++i) {
        // Exponents up to 62 keep the value below 2^63. Rounding up can still reach 2^63 itself,
        // which fits only the unsigned result.
        Magnitude v = Random(-3, 62);
        // Every fourth value sits exactly on a half: fraction bits 100...0.
        if (i % 4 == 0 && v.exponent >= -1 && v.exponent < 63) {
            // With exponent 1 there are 62 fraction bits, and the value becomes 2.5 or 3.5, which
            // round to 2 and 4. With exponent -1 all 64 bits are fraction, so the mask is written
            // out, since a shift by 64 is undefined; the value is then exactly 0.5.
            const int fractionBits = static_cast<int>(63 - v.exponent);
            const std::uint64_t mask = fractionBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << fractionBits) - 1;
            v.significand = ((v.significand & ~mask) | (std::uint64_t{1} << (fractionBits - 1))) | IntegerBit;
        }
        const std::uint64_t fromFpu = IntegerToUint64(RoundToInteger(ToExtended(v)));
        ASSERT_EQ(RoundMagnitudeToInteger(v), fromFpu)
            << std::hex << v.significand << std::dec << " x 2^" << v.exponent;
    }
}

TEST_F(IntegerSteps, ScalingAndDigitsAsTheExtendedSteps) {
    for (int i = 0; i < Draws; ++i) {
        const Magnitude v = i % 2 == 0 ? Random(3, 120) : Random(-40, 3);
        const Extended x = ToExtended(v);
        Magnitude scaled = v;
        std::int32_t k = 0;
        // Values below 10 need no scaling and go to the digit step as they are, with k = 0.
        if (!IsLess(x, ExtendedFromInt64(10))) {
            ScaledMagnitude found{};
            if (!FindDecimalExponentWithIntegers(v, found)) continue;  // beyond 10^31 per pass: the FPU's work
            const ScaledReal expected = FindDecimalExponent(x);
            ASSERT_EQ(found.exponent, expected.exponent);
            ExpectSame(found.scaled, expected.scaled, v, v);
            scaled = found.scaled;
            k = found.exponent;
        }
        // The FPU rounds twice, the product to 64 bits and then that to an integer. The integer
        // step must give the same result as both roundings together.
        const Extended product = Multiply(ToExtended(scaled), ExtendedFromInt64(100000000000000000));
        ASSERT_EQ(EighteenDigitsWithIntegers(scaled), IntegerToUint64(RoundToInteger(product)))
            << std::hex << v.significand << std::dec << " x 2^" << v.exponent << ", k = " << k;
    }
}

TEST_F(IntegerSteps, OnlyUnderAControlWordThatRoundsAsTheyDo) {
    EXPECT_TRUE(IntegerStepsMatchTheFpu()) << "the program's own control word";
    struct Row {
        std::uint16_t word;
        bool matches;
    };
    // The rows vary the precision mask, the rounding direction and the precision width. 0x0372
    // differs from 0x037F only in other exception masks, so it still matches.
    for (const Row row :
         {Row{0x037F, true}, Row{0x0372, true}, Row{0x135F, false} /* precision unmasked */,
          Row{0x1732, false} /* rounding down */, Row{0x1B32, false} /* rounding up */,
          Row{0x1F32, false} /* towards zero */, Row{0x1232, false} /* 53 bits */, Row{0x1032, false} /* 24 bits */}) {
        platform::ResetFpu(row.word);
        EXPECT_EQ(IntegerStepsMatchTheFpu(), row.matches) << std::hex << row.word;
        platform::ResetFpu(ResetControlWord);
    }
}

// SpellRoundedDigits gives positions 0 to n exactly as SpellDigits does.
TEST(SpellRoundedDigits, ShownDigitsAsTheFullDigitString) {
    std::mt19937_64 random(77);
    for (int i = 0; i < Draws; ++i) {
        std::uint64_t t = random() % 1600000000000000000U;
        const std::int32_t n = static_cast<std::int32_t>(random() % GeneratedDigits);
        // Every third draw puts a 4, 5 or a run of 9s right at the rounding digit.
        if (i % 3 == 0) {
            std::uint64_t unit = 1;
            for (std::int32_t j = n + 1; j < GeneratedDigits; ++j) unit *= 10;
            const std::uint64_t kinds[] = {4 * unit, 5 * unit, 5 * unit - 1, 10 * unit - 1};
            // Replaces the part of t below 10 x unit. With unit 100, 123456 becomes 123400,
            // 123500, 123499 or 123999. As 3 and 4 share no factor, all four kinds come up.
            t = t / (10 * unit) * (10 * unit) + kinds[i % 4];
        }
        DigitString full;
        DigitString shown;
        SpellDigits(t, n, full);
        SpellRoundedDigits(t, n, shown);
        // Positions after n are not compared.
        for (std::int32_t p = 0; p <= n; ++p) {
            ASSERT_EQ(shown.digit[p], full.digit[p]) << "t " << t << ", n " << n << ", position " << p;
        }
    }
}

}  // namespace
}  // namespace textio
