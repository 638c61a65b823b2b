// The formatter's steps on the fields against the same steps on the
// extended operations, bit for bit: scaling, the decimal-exponent loop and
// round(v x 10^17), on random magnitudes and on significands built to land
// on or next to a rounding boundary; and when the field steps may run.
#include <cstdint>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "platform/fpu.h"
#include "textio/format_steps.h"

namespace textio {

// The extended operations and encodings that the cases are built from.
using namespace extended;

namespace {

constexpr std::uint16_t ProgramControlWord = 0x1332;  // 64 bits, to nearest, precision masked
constexpr std::uint16_t ResetControlWord = 0x037F;
constexpr int Draws = 100000;

// Puts the bias back on the exponent, so that exponent 0 becomes field 16383, that of 1.0. The
// cast keeps 16 bits, so the result means something only for a run that is not spoilt. The sign is
// fixed because the steps work on magnitudes.
ExtendedBits BitsOfValue(FieldSteps::Value v) {
    return {false, static_cast<std::uint16_t>(v.exponent + ExponentBias), v.significand};
}

class StepsOnFields : public testing::Test {
protected:
    // The extended operations round as the loaded control word says, so the reference results hold
    // only under the program's word. TearDown loads another word, so that nothing a test loads
    // itself carries over.
    void SetUp() override { platform::ResetFpu(ProgramControlWord); }
    void TearDown() override { platform::ResetFpu(ResetControlWord); }

    // A positive normal magnitude with 2^(exponent) in the given range.
    ExtendedBits Random(std::int32_t lowestExponent, std::int32_t highestExponent) {
        // Each entry has the integer bit set, as a normal magnitude requires. Random bits would
        // almost never give significands such as all ones or a lone integer bit.
        static constexpr std::uint64_t Awkward[] = {IntegerBit,          IntegerBit | 1,      0xC000000000000000U,
                                                    0xA000000000000000U, 0xFFFFFFFFFFFFFFFFU, 0xFFFFFFFFFFFFFFFEU,
                                                    0x8000000000000003U, 0xB1A2BC2EC5000000U};
        // Both ends are included. -16382 gives exponent field 1 and 16383 gives 0x7FFE, so even
        // the widest range used here yields no denormal, infinity or NaN.
        std::uniform_int_distribution<std::int32_t> exponent(lowestExponent, highestExponent);
        const std::uint64_t significand =
            random() % 4 == 0 ? Awkward[random() % std::size(Awkward)] : random() | IntegerBit;
        return {false, static_cast<std::uint16_t>(exponent(random) + ExponentBias), significand};
    }

    // The seed is fixed and each test gets a new fixture, so a failing draw comes back on the next
    // run, whichever tests ran before.
    std::mt19937_64 random{2027};
};

// operand and s serve only the message. A failed ASSERT returns from this helper, not from the
// test that called it, so the loop there goes on.
void ExpectSameBits(const ExtendedBits& fromFields, Extended fromOperations, const ExtendedBits& operand,
                    std::int32_t s) {
    const ExtendedBits expected = BitsOf(fromOperations);
    ASSERT_TRUE(fromFields.biasedExponent == expected.biasedExponent && fromFields.significand == expected.significand)
        << std::hex << "operand " << operand.significand << " exponent field " << operand.biasedExponent << std::dec
        << ", scaled by 10^" << s;
}

TEST_F(StepsOnFields, ScaleAsTheExtendedOperations) {
    // The range goes past the largest extended value, about 1.19 x 10^4932, so some draws are
    // bound to leave the normal range.
    std::uniform_int_distribution<std::int32_t> power(-5119, 5119);
    int compared = 0;
    for (int i = 0; i < Draws; ++i) {
        const ExtendedBits v = Random(-16382, 16383);
        const std::int32_t s = power(random);
        FieldSteps fields;
        const FieldSteps::Value scaled = ScaleWith(fields, FieldSteps::ValueOf(v), s);
        if (fields.Spoilt()) continue;  // a result left the normal range: the operations run instead
        ExtendedSteps operations;
        ExpectSameBits(BitsOfValue(scaled), ScaleWith(operations, ExtendedFromBits(v), s), v, s);
        ++compared;
    }
    // Spoilt draws are skipped, so without this count the test would also pass if every run were
    // spoilt.
    EXPECT_GT(compared, Draws / 2);
}

TEST_F(StepsOnFields, FindTheDecimalExponentAndTheDigitsAsTheExtendedOperations) {
    for (int i = 0; i < Draws; ++i) {
        // Exponents from -70 to 120 are 191 of the 32766 normal ones, about 6 in 1000. Odd draws
        // stay among them, so that everyday magnitudes are well covered too.
        const ExtendedBits v = i % 2 == 0 ? Random(-16382, 16383) : Random(-70, 120);
        FieldSteps fields;
        ExtendedSteps operations;
        const Scaled<FieldSteps> found = FindDecimalExponentWith(fields, FieldSteps::ValueOf(v), v);
        const Scaled<ExtendedSteps> expected = FindDecimalExponentWith(operations, ExtendedFromBits(v), v);
        // No draw may be skipped here: every normal magnitude must reach its decimal exponent
        // without leaving the normal range on the way.
        ASSERT_FALSE(fields.Spoilt());
        ASSERT_EQ(found.exponent, expected.exponent);
        // The value was multiplied by 10^-exponent, hence the minus sign in the reported power.
        ExpectSameBits(BitsOfValue(found.scaled), expected.scaled, v, -found.exponent);
        ASSERT_EQ(fields.EighteenDigits(found.scaled), ExtendedSteps::EighteenDigits(expected.scaled))
            << std::hex << v.significand << " exponent field " << v.biasedExponent;
    }
}

TEST_F(StepsOnFields, DigitsOfMagnitudesBelowOneHalfAreZeroOrOne) {
    const ExtendedBits rows[] = {{false, 1, IntegerBit},
                                 {false, ExponentBias - 60, IntegerBit},
                                 {false, ExponentBias - 57, 0xB877AA3236A4B449U}};  // just below and above 10^-17 / 2
    // The first two rows round to 0: 2^-60 x 10^17 is about 0.087.
    for (const ExtendedBits& v : rows) {
        FieldSteps fields;
        EXPECT_EQ(fields.EighteenDigits(FieldSteps::ValueOf(v)), ExtendedSteps::EighteenDigits(ExtendedFromBits(v)))
            << v.biasedExponent;
    }
}

TEST_F(StepsOnFields, ALeftNormalRangeSpoilsTheRun) {
    const ExtendedBits largest{false, 0x7FFE, ~std::uint64_t{0}};
    FieldSteps up;
    (void)ScaleWith(up, FieldSteps::ValueOf(largest), 10);
    EXPECT_TRUE(up.Spoilt()) << "overflow";
    const ExtendedBits smallest{false, 1, IntegerBit};
    FieldSteps down;
    (void)ScaleWith(down, FieldSteps::ValueOf(smallest), -10);
    EXPECT_TRUE(down.Spoilt()) << "below the normal range";
    // The operand is the one that overflowed above, now brought down to about 10^32. It is the
    // result that spoils a run, not the size of the operand.
    FieldSteps within;
    (void)ScaleWith(within, FieldSteps::ValueOf(largest), -4900);
    EXPECT_FALSE(within.Spoilt());
}

TEST_F(StepsOnFields, OnlyForNormalMagnitudesUnderAWordThatRoundsAsTheyDo) {
    const ExtendedBits one{false, ExponentBias, IntegerBit};
    EXPECT_TRUE(FieldSteps::Apply(one)) << "the program's own control word";
    EXPECT_FALSE(FieldSteps::Apply({false, 0, 0})) << "zero";
    EXPECT_FALSE(FieldSteps::Apply({false, 0, 1})) << "a denormal";
    struct Row {
        std::uint16_t word;
        bool applies;
    };
    // Bits 8 and 9 of the word set the precision and bits 10 and 11 the rounding. Of the masks,
    // the precision mask matters because an inexact extended operation has to fault once it is
    // cleared.
    const Row rows[] = {
        {0x1332, true},   // the program's word
        {0x037F, true},   // everything masked
        {0x1312, false},  // precision unmasked
        {0x1232, false},  // 53-bit significand
        {0x1F32, false},  // rounding toward zero
        {0x1732, false},  // rounding down
    };
    for (const Row& row : rows) {
        // Apply is given only the magnitude and judges the word that is loaded, so each word must
        // be loaded before the call.
        platform::ResetFpu(row.word);
        EXPECT_EQ(FieldSteps::Apply(one), row.applies) << std::hex << row.word;
    }
}

}  // namespace
}  // namespace textio
