// FormatReal as tables of value, width, decimals and the exact text. Values
// are doubles widened exactly to extended, as the main flow passes them; the
// special values are built from their bits.
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "platform/faults.h"
#include "platform/fpu.h"
#include "platform/platform.h"
#include "textio/format_real.h"

namespace textio {

// The extended operations and encodings that the cases are built from.
using namespace extended;

namespace {

// Builds the string from out.length instead of looking for a terminator, so the comparisons and
// size checks below see exactly the characters that FormatReal reports, padding included.
std::string Format(Extended value, std::int32_t width, std::int32_t decimals) {
    RealText out;
    FormatReal(value, width, decimals, out);
    return std::string(out.text, out.length);
}

// Widening adds no digits of its own, so the expected texts carry the error of the double itself:
// the double nearest to 2.675 lies a little below it, and with two decimals it gives 2.67, not
// 2.68.
std::string Format(double value, std::int32_t width, std::int32_t decimals) {
    return Format(ExtendedFromDouble(value), width, decimals);
}

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

// expected is a std::string, not a literal, so that rows can join runs of spaces or zeros to a
// short text. why is shown with a failure, to tell rows with similar values apart.
struct Row {
    double value;
    std::int32_t width;
    std::int32_t decimals;
    std::string expected;
    const char* why;
};

// The check is EXPECT and not ASSERT, so one wrong row does not hide the rows after it. The trace
// lasts for one pass of the loop, so a failure carries the reason of its own row only.
void ExpectRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(Format(row.value, row.width, row.decimals), row.expected)
            << "value " << row.value << ", width " << row.width << ", decimals " << row.decimals;
    }
}

// Doubles just below 2^120 lie 2^67 apart, so this is 2^120 - 2^67, about 1.329227995784915725 x
// 10^36. It sits directly under the bound at which the fixed form gives way to the exponent form.
const double JustBelow2To120 = std::nextafter(0x1p120, 0.0);

// Many rows turn on two roundings in a row: first to 18 digits, then half up at the last decimal
// asked for. 0.1235 as a double is slightly low, but its 18 digits read 0.12350000000000000, an
// apparent tie, and give 0.124. 1.0005 keeps a visible error, 1.00049999999999994, so the digit
// after the third decimal is 4 and the text is 1.000. Merging the two roundings into one would
// change the first result.
TEST(FormatReal, ThreeDecimalsAsTheMainFlowAsks) {
    ExpectRows({
        {0.0, 0, 3, "0.000", "zero"},
        {-0.0, 0, 3, "-0.000", "the sign bit alone decides the minus sign"},
        {0.5, 0, 3, "0.500", "half"},
        {-0.5, 0, 3, "-0.500", "negative half"},
        {1.0005, 0, 3, "1.000", "the double lies below 1.0005: t = 100049999999999994"},
        {0.0625, 0, 3, "0.063", "an exact tie rounds away from zero"},
        {-0.0625, 0, 3, "-0.063", "a negative exact tie rounds away from zero"},
        {0.1235, 0, 3, "0.124", "the double lies below 0.1235, but the 18 digits round onto the tie"},
        {2.675, 0, 3, "2.675", "no rounding needed"},
        {1.0 / 3.0, 0, 3, "0.333", "one third"},
        {2.0 / 3.0, 0, 3, "0.667", "two thirds"},
        {-1.0 / 3.0, 0, 3, "-0.333", "minus one third"},
        {-0.0004, 0, 3, "-0.000", "a negative value that rounds to zero keeps its sign"},
        {9.9996, 0, 3, "10.000", "the rounding carry reaches the carry digit"},
        {99.9996, 0, 3, "100.000", "one scaling step, and the carry adds a third integer digit"},
        {16383.5, 0, 3, "16383.500", "two scaling passes"},
        {123456789.123, 0, 3, "123456789.123", "scaled value from 10 up to 16"},
        {493073056.6505, 0, 3, "493073056.651", "the double lies below the tie; its 18 digits end 6505"},
        {686730936.3125, 0, 3, "686730936.313", "exact tie after scaling"},
        {1e17, 0, 3, "100000000000000000.000", "scaled to exactly 10"},
        {1e18, 0, 3, "1000000000000000000.000", "scaled to exactly 10, 19 integer digits"},
        {0x1p63, 0, 3, "9223372036854775810.000", "digits after the 18th are zeros"},
        {1e-20, 0, 3, "0.000", "below the absolute precision of the unscaled form"},
        {0x1p120, 0, 3, " 1.3E+0036", "2^120 takes the exponent form whatever the decimals"},
        {JustBelow2To120, 0, 3, "1329227995784915725000000000000000000.000",
         "the largest magnitude of the fixed form: 37 integer digits"},
    });
}

// The first of the 18 digits is the integer digit even when it is zero. One third with 20 decimals
// therefore shows 17 digits after the point and then three zeros. 2^64 = 18446744073709551616 has
// 20 integer digits, so its last two become zeros.
TEST(FormatReal, OtherWidthsAndDecimals) {
    ExpectRows({
        {2.5, 0, 0, "3", "no point without decimals; a tie rounds up"},
        {-2.5, 0, 0, "-3", "a negative tie rounds away from zero"},
        {0.5, 0, 0, "1", "half rounds up to 1"},
        {0.49, 0, 0, "0", "below half"},
        {1.5, 8, 3, "   1.500", "right-aligned"},
        {-1.5, 8, 3, "  -1.500", "the minus sign counts in the width"},
        {1.5, 3, 3, "1.500", "a text longer than its width is never cut"},
        {1.5, 300, 3, Spaces(250) + "1.500", "a width above 255 counts as 255"},
        {2.675, 0, 2, "2.67", "the double lies below 2.675"},
        {1.0 / 3.0, 0, 20, "0.33333333333333331000", "18 digits, then zeros"},
        {0.1, 0, 20, "0.10000000000000001000", "the double's own digits show"},
        {1e-5, 0, 20, "0.00001000000000000000", "leading zeros of the unscaled form are digits"},
        {5e-18, 0, 17, "0.00000000000000001", "the last digit the unscaled form keeps rounds up"},
        {123.456, 0, 1, "123.5", "half-up at the first decimal"},
        {0.95, 0, 1, "0.9", "the double lies below 0.95 by more than the 18 digits hide"},
        {0.05, 0, 1, "0.1", "the double lies above 0.05"},
        {1e36, 0, 3, "1000000000000000042000000000000000000.000", "just below 2^120: still fixed"},
        {0x1p64, 0, 0, "18446744073709551600", "2^64 with 18 significant digits"},
        {1.5, 0, 300, "1." + std::string(1, '5') + std::string(215, '0'), "decimals above 216 count as 216"},
    });
}

// The limits of width and decimals work together here: the longest fixed text fills the 255
// characters by its digits alone, while short values reach the same length through padding.
TEST(FormatReal, LongestTextsAreExactly255Characters) {
    const std::string longestFixed = "-1329227995784915725000000000000000000." + std::string(216, '0');
    // 1 sign + 37 integer digits + 1 point + 216 decimals = 255. The assertion stops the test if
    // the expected text was put together wrongly, before the formatter is compared with it.
    ASSERT_EQ(longestFixed.size(), 255U);
    // In the last row the exponent form takes 26 characters: the sign position, 18 digits, the
    // point and six for the exponent. Width 255 leaves 229 for padding, and the blank in the sign
    // position follows those spaces.
    ExpectRows({
        {-JustBelow2To120, 0, 216, longestFixed, "sign, 37 integer digits, point, 216 decimals"},
        {-JustBelow2To120, 0, 1000, longestFixed, "decimals clamped to 216"},
        {-JustBelow2To120, 300, INT32_MAX, longestFixed, "no room left for spaces"},
        {1.5, 255, 3, Spaces(250) + "1.500", "the widest field"},
        {1.5, INT32_MAX, 3, Spaces(250) + "1.500", "the largest width counts as 255"},
        {1.0 / 3.0, 255, -1, Spaces(229) + " 3.33333333333333315E-0001", "the widest exponent form"},
    });
}

// In this form the width also sets the precision. Sign position, point and the six characters from
// E onwards take 8, so the digits number width - 8, held between 2 and 18: width 12 gives 4
// digits, width 20 gives 12, and width 0 still gives 2. Past width 26 the digits stop growing and
// spaces fill the rest, so width 30 puts four spaces before the sign position.
TEST(FormatReal, ExponentForm) {
    ExpectRows({
        {129.0, 10, -1, " 1.3E+0002", "two digits up to width 10"},
        {129.0, 12, -1, " 1.290E+0002", "width 12 asks for four digits"},
        {0.0, 0, -1, " 0.0E+0000", "zero is not scaled"},
        {-0.0, 0, -1, "-0.0E+0000", "negative zero keeps its sign"},
        {-1.5, 0, -1, "-1.5E+0000", "a minus sign takes the sign position"},
        {1.4e36, 0, 3, " 1.4E+0036", "large magnitudes take the exponent form with decimals too"},
        {1e300, 0, 3, " 1.0E+0300", "large magnitude, decimals ignored"},
        {9.96, 10, -1, " 1.0E+0001", "the rounding carry raises the exponent"},
        {0.00123, 10, -1, " 1.2E-0003", "small magnitudes are scaled up"},
        {-2.5e-300, 20, -5, "-2.50000000000E-0300", "any negative decimals select the form"},
        {1.0 / 3.0, 26, -1, " 3.33333333333333315E-0001", "at most 18 digits"},
        {1.7976931348623157e308, 30, -1, "     1.79769313486231571E+0308", "the largest double"},
        {1.7976931348623157e308, 0, -1, " 1.8E+0308", "the largest double, two digits"},
        {5e-324, 0, -1, " 4.9E-0324", "the smallest subnormal double"},
        {1.5, INT32_MIN, INT32_MIN, " 1.5E+0000", "the most negative width asks for no spaces"},
        {0x1.8p289, 26, -1, " 1.49196970922935992E+0087",
         "1.5 x 2^289: one pass takes out 10^86 and leaves 14.9, whose rounding shows in the last digit (the exact "
         "value goes on 9926)"},
    });
}

TEST(FormatReal, InfinitiesAndNaNs) {
    // With the highest exponent field, a significand of the integer bit alone means infinity, and
    // further bits below it mean a NaN.
    const Extended plusInfinity = ExtendedFromBits({false, SpecialExponent, IntegerBit});
    const Extended minusInfinity = ExtendedFromBits({true, SpecialExponent, IntegerBit});
    const Extended quietNaN = ExtendedFromBits({false, SpecialExponent, 0xC000000000000000U});
    const Extended negativeNaN = ExtendedFromBits({true, SpecialExponent, 0xC000000000000000U});
    // A signalling NaN has the bit below the integer bit clear and some lower bit set. Building it
    // from its bits avoids a conversion from double, which may turn it into a quiet NaN.
    const Extended signallingNaN = ExtendedFromBits({false, SpecialExponent, IntegerBit | 1U});
    // Holds an Extended where Row holds a double, so that the encodings above reach the formatter
    // without a widening step.
    struct SpecialRow {
        Extended value;
        std::int32_t width;
        std::int32_t decimals;
        std::string expected;
    };
    // An infinity shows its sign even when positive, while a NaN drops it. Decimals have no
    // effect, not even negative ones, but width pads as for numbers and is held to 255: 252 spaces
    // and the three letters of Nan.
    const SpecialRow rows[] = {
        {plusInfinity, 0, 3, "+Inf"},  {minusInfinity, 0, 3, "-Inf"},           {plusInfinity, 8, 3, "    +Inf"},
        {minusInfinity, 4, 3, "-Inf"}, {plusInfinity, 0, -1, "+Inf"},           {quietNaN, 0, 3, "Nan"},
        {negativeNaN, 0, 3, "Nan"},    {signallingNaN, 0, -1, "Nan"},           {quietNaN, 2, 3, "Nan"},
        {quietNaN, 5, 3, "  Nan"},     {quietNaN, 300, 3, Spaces(252) + "Nan"}, {minusInfinity, INT32_MIN, 3, "-Inf"},
    };
    for (const SpecialRow& row : rows) {
        EXPECT_EQ(Format(row.value, row.width, row.decimals), row.expected)
            << "width " << row.width << ", decimals " << row.decimals;
    }
}

TEST(FormatReal, EncodingsNoDoubleWidensToStillGiveSomeText) {
    // These encodings break the rule that links the exponent field and the integer bit: a nonzero
    // field goes with a set integer bit, a zero field with a clear one. The first row is the
    // exception, a regular denormal, but one far below the range of a double.
    const ExtendedBits odd[] = {
        {false, 0, 1},                        // denormal
        {true, 0, IntegerBit | 5},            // pseudo-denormal
        {false, 16383, 0x4000000000000000U},  // unnormal
        {false, SpecialExponent, 0},          // pseudo-infinity
    };
    // Only the length is checked, for the fixed and the exponent form alike: the text must not be
    // empty and must keep to the 255 characters that bound the other texts. Its content is left
    // open.
    for (const ExtendedBits& bits : odd) {
        for (const std::int32_t decimals : {3, -1}) {
            const std::string text = Format(ExtendedFromBits(bits), 0, decimals);
            EXPECT_GE(text.size(), 1U);
            EXPECT_LE(text.size(), 255U);
        }
    }
}

// The steps, for the facts their callers rely on.

TEST(FindDecimalExponent, ScalesIntoOneToSixteen) {
    // The exponent can be one less than in scientific notation, because a scaled value from 10 up
    // to 16 is left as it is: 15.99 keeps exponent 0, 1e17 becomes 10 x 10^16, and 1e-300 becomes
    // 10 x 10^-301.
    struct ExponentRow {
        double value;
        std::int32_t exponent;
    };
    // From 2^289 = 9.946 x 10^86 up to 2^290 one pass takes out 10^86
    // (289 x log10 2 = 86.996) and leaves 9.946 to 19.9: 1.5 x 2^289 stays at 14.9.
    const ExponentRow rows[] = {
        {1.0, 0},      {15.99, 0},      {16.0, 1},      {16383.5, 4},   {123456789.123, 7},
        {1e17, 16},    {0.5, -1},       {1e-300, -301}, {5e-324, -324}, {1.7976931348623157e308, 308},
        {0x1p289, 86}, {0x1.8p289, 86},
    };
    for (const ExponentRow& row : rows) {
        const ScaledReal scaled = FindDecimalExponent(ExtendedFromDouble(row.value));
        EXPECT_EQ(scaled.exponent, row.exponent) << row.value;
        // Together with the next check this holds the scaled value to 1 <= scaled < 16.
        // GenerateDigits can then rely on an integer part of at most two digits.
        EXPECT_FALSE(IsLess(scaled.scaled, ExtendedFromInt64(1))) << row.value;
        EXPECT_TRUE(IsLess(scaled.scaled, ExtendedFromInt64(16))) << row.value;
    }
    // Zero cannot be scaled up to 1, so it is the one value outside that range and is checked
    // apart from the rows. It must come back unchanged with exponent 0.
    const ScaledReal zero = FindDecimalExponent(ExtendedFromInt64(0));
    EXPECT_EQ(zero.exponent, 0);
    EXPECT_TRUE(IsEqual(zero.scaled, ExtendedFromInt64(0)));
}

// The estimate must never pass floor(e x log10 2) for a magnitude of 1 or
// more, or one pass would take it below 1 and a pass back would round it
// again. 2^289 is where a constant above 19728 first oversteps.
TEST(EstimateDecimalExponent, NeverAboveTheDecimalExponentOfAPowerOfTwo) {
    // The loop below sets only an upper bound, so an estimate that is far too low would pass it.
    // This line fixes the exact result at the critical power.
    EXPECT_EQ(EstimateDecimalExponent(289), 86);
    // No e up to 16383 puts e x log10 2 less than 2 x 10^-5 below an integer,
    // far more than the error of the double product.
    const double log10Of2 = std::log10(2.0);
    // Covers each binary exponent of a finite magnitude of 1 or more, 16383 being the highest. At
    // e = 0 both sides are 0, which is why equality is allowed.
    for (std::int32_t e = 0; e <= 16383; ++e) {
        ASSERT_LE(EstimateDecimalExponent(e), e * log10Of2) << "2^" << e;
    }
}

TEST(FindDecimalExponent, SecondPassRoundsSeparately) {
    // 16383.5 / 10^3 = 16.3835 is still 16 or more; the second pass divides
    // that rounded quotient by 10.
    const Extended thousand = ExtendedFromInt64(1000);
    const Extended ten = ExtendedFromInt64(10);
    // Repeats the two passes by hand, each quotient rounded to 64 bits. One division by 10^4 would
    // round once and could differ in the last bit, so joining the passes may change the digits of
    // a text.
    const Extended twoSteps = Divide(Divide(ExtendedFromDouble(16383.5), thousand), ten);
    const ScaledReal scaled = FindDecimalExponent(ExtendedFromDouble(16383.5));
    const ExtendedBits got = BitsOf(scaled.scaled);
    const ExtendedBits want = BitsOf(twoSteps);
    EXPECT_EQ(got.biasedExponent, want.biasedExponent);
    EXPECT_EQ(got.significand, want.significand);
}

// last is the index of the last digit wanted, not a count, hence the + 1: last = 4 gives the five
// characters D[0] to D[4].
std::string Digits(const DigitString& d, std::int32_t last) { return std::string(d.digit, d.digit + last + 1); }

TEST(GenerateDigits, EighteenDigitsThenHalfUpAtDigitN) {
    // D[0] is the tens digit: 0 for values below 10, 1 from 10 up to 16, or 1 after a carry. D[1]
    // to D[18] hold the 18 digits. For n below 18, D[n + 1] decides the rounding of D[n]: 1.0005
    // with n = 4 has D[5] = 4 and stays 01000, while 0.0625 has D[5] = 5 and becomes 00063.
    struct DigitRow {
        double value;
        std::int32_t n;
        std::string digits;  // D[0] to D[n]
    };
    const DigitRow rows[] = {
        {1.0005, 18, "0100049999999999994"},
        {1.0005, 4, "01000"},                // D[5] is 4
        {0.0625, 4, "00063"},                // 00625, half up
        {0.1235, 4, "00124"},                // 01235, half up
        {9.9996, 4, "10000"},                // the carry reaches D[0]
        {0.7, 17, "007000000000000000"},     // 069999999999999996: D[18] rounds, carrying through the nines
        {1.0005, 17, "010004999999999999"},  // D[18] is 4
        {15.5, 1, "16"},                     // 155, half up at D[1]
        {15.5, 18, "1550000000000000000"},
        {0.0, 20, "000000000000000000000"},
        {1.0 / 3.0, 20, "003333333333333333100"},  // n above 18: zeros, no rounding
    };
    for (const DigitRow& row : rows) {
        DigitString d;
        GenerateDigits(ExtendedFromDouble(row.value), row.n, d);
        EXPECT_EQ(Digits(d, row.n), row.digits) << row.value << " n=" << row.n;
    }
}

#if GTEST_HAS_DEATH_TEST
// The conversion runs on the extended arithmetic alone, so a control word
// that unmasks the precision exception ends the run at its first inexact
// step, in the scaling or in the digits; an exact conversion passes. The
// child exits with the low byte of the fault code.
constexpr std::uint16_t AllMasked = 0x133F;
// This is the program's word 0x1332 with bit 5, the precision mask, cleared.
constexpr std::uint16_t PrecisionUnmasked = 0x1312;

// Leaves the process at once, so the exit code is that of the first fault. The low byte is used
// because POSIX systems pass on only eight bits of an exit status.
void ExitWithFaultCode(std::uint32_t faultCode, std::uint32_t) { platform::ExitProcess(faultCode & 0xFF); }

void FormatUnder(std::uint16_t controlWord, double value) {
    // The handler goes in before the control word is loaded, so that it is in place by the time an
    // inexact step can fault.
    platform::InstallFaultHandler(ExitWithFaultCode);
    platform::ResetFpu(controlWord);
    (void)Format(value, 0, 3);
    // The x87 reports a pending exception only at its next instruction.
    (void)IsEqual(ExtendedFromInt64(0), ExtendedFromInt64(0));
    // Comes after the comparison above, so that a pending exception is reported while it is still
    // unmasked. Exit code 0 then means that the whole conversion ran without a fault.
    platform::ResetFpu(AllMasked);
    platform::ExitProcess(0);
}

TEST(FormatRealFaultDeathTest, UnmaskedPrecisionFaultsAtTheFirstInexactStep) {
    // Cut to its low byte exactly as ExitWithFaultCode does it, since the two must match.
    const int inexact = static_cast<int>(platform::FaultFloatInexactResult & 0xFF);
    struct FaultRow {
        double value;
        int exitCode;
        const char* why;
    };
    const FaultRow rows[] = {
        {2.5, 0, "below ten: x 10^17 and the rounding to an integer are exact"},
        {10.0, 0, "10 / 10 is exact"},
        {0.0, 0, "zero scales by nothing"},
        {0.1, inexact, "0.1 x 10^17 needs more than 64 bits"},
        {16.0, inexact, "16 / 10 is inexact"},
        {12345.5, inexact, "12345.5 / 10^4 is inexact"},
        {1e300, inexact, "a power of ten beyond the exact entries"},
    };
    for (const FaultRow& row : rows) {
        // Each row runs in a child process of its own, so neither the handler nor the unmasked
        // control word reaches the next row or the other tests.
        EXPECT_EXIT(FormatUnder(PrecisionUnmasked, row.value), testing::ExitedWithCode(row.exitCode), "") << row.why;
    }
}
#endif

}  // namespace
}  // namespace textio
