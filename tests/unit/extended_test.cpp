// Extended as the rest of the system uses it, whichever form the build
// chose: the same exact bits from both forms for ties, carries, denormal
// and overflowing results and the x87's NaNs, and the same faults for the
// exceptions that the control word leaves unmasked.
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "platform/faults.h"
#include "platform/fpu.h"
#include "platform/platform.h"

namespace extended {
namespace {

// Operands are assembled from raw sign, exponent and significand, passed through the public
// operations and compared as raw bits, because comparing values would hide the sign of a zero and
// the payload of a NaN. The masked tests share a fixture that resets the control word first, so
// exceptional operands yield results rather than faults. The fault tests run each scenario in a
// child process and read the outcome from its exit code. In that child the handler must be
// installed before exceptions are unmasked, and the operation comes last.
constexpr std::uint16_t AllMasked = 0x133F;
// The control words of the fault tests, which run where death tests do.
[[maybe_unused]] constexpr std::uint16_t ProgramWord = 0x1332;
// With every exception unmasked, a scenario must raise just the one under test, or the exit code
// could report a different fault.
[[maybe_unused]] constexpr std::uint16_t NothingMasked = 0x1300;

// The extended format stores its leading bit explicitly, so this is that bit alone. Setting bit 0
// as well adds one unit in the last place: with exponent 0x3FFF, One | 1 is 1 + 2^-63.
constexpr std::uint64_t One = 0x8000000000000000U;  // the significand of a power of two

// Takes sign and exponent packed in one 16-bit word, as the x87 stores them, and splits off bit 15
// as the sign. For example, 0xBFFB gives a negative value with biased exponent 0x3FFB, which is
// 2^-4 since the bias is 16383.
Extended Make(std::uint16_t signExponent, std::uint64_t significand) {
    return ExtendedFromBits(
        {(signExponent & 0x8000U) != 0, static_cast<std::uint16_t>(signExponent & 0x7FFFU), significand});
}

// 2^exponent.
Extended Power(int exponent) { return Make(static_cast<std::uint16_t>(16383 + exponent), One); }

// Lets results be compared exactly: as doubles, -0.0 equals 0.0 and a NaN never equals itself, so
// both kinds of case need the bits.
std::uint64_t DoubleBits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reaches values that are awkward to write as literals: the bits 1 give 2^-1074, the smallest
// subnormal.
double DoubleFrom(std::uint64_t bits) {
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Packs the sign and exponent again, undoing the split in Make, so expectations use the same
// 16-bit form as operands. IsEqual would not do here: it equates the two zeros and rejects equal
// NaNs. The checks are non-fatal, so one bad table row does not hide the rows after it.
void ExpectBits(Extended got, std::uint16_t signExponent, std::uint64_t significand, const char* what) {
    const ExtendedBits bits = BitsOf(got);
    const auto gotSignExponent = static_cast<std::uint16_t>((bits.negative ? 0x8000U : 0U) | bits.biasedExponent);
    EXPECT_EQ(gotSignExponent, signExponent) << what;
    EXPECT_EQ(bits.significand, significand) << what;
}

class ExtendedMasked : public testing::Test {
protected:
    // Runs before the test body, so the operands in the tables are also built with exceptions
    // masked, and no test depends on the control word an earlier one left.
    void SetUp() override { platform::ResetFpu(AllMasked); }
};

// One row of the table: the operation is a plain function pointer, so additions, products and
// quotients share a single loop, and the label identifies the row when it fails.
struct BinaryCase {
    const char* what;
    Extended (*operation)(Extended, Extended);
    Extended a, b;
    std::uint16_t signExponent;
    std::uint64_t significand;
};

// Results keep 64 significant bits. (1 + 2^-63) x 1.5 has the significand 0xC000000000000001 and a
// half, so the tie goes to the even ...02. Below 2^-16382 the unit stays at 2^-16445: (1 - 2^-64)
// x 2^-16382 is 2^63 - 1/2 units, a tie that goes to 2^63 units, which is the smallest normal with
// exponent field 1. Rounding to 64 bits first and again when denormalizing could give other
// results in such rows.
TEST_F(ExtendedMasked, BinaryOperationsRoundOnceToNearestEven) {
    const Extended quietNaN = Make(0x7FFF, 0xC000000000000123U);
    const BinaryCase cases[] = {
        {"1/3 rounds up", Divide, ExtendedFromInt64(1), ExtendedFromInt64(3), 0x3FFD, 0xAAAAAAAAAAAAAAABU},
        {"2/3 rounds up", Divide, ExtendedFromInt64(2), ExtendedFromInt64(3), 0x3FFE, 0xAAAAAAAAAAAAAAABU},
        {"-1/10", Divide, ExtendedFromInt64(-1), ExtendedFromInt64(10), 0xBFFB, 0xCCCCCCCCCCCCCCCDU},
        {"(1 + 2^-63) x 1.5 is a tie, to even", Multiply, Make(0x3FFF, One | 1), ExtendedFromDouble(1.5), 0x3FFF,
         0xC000000000000002U},
        {"(1 + 2^-62) x 1.5 is a tie, to even", Multiply, Make(0x3FFF, One | 2), ExtendedFromDouble(1.5), 0x3FFF,
         0xC000000000000003U},
        {"10^17 x 10^17 rounds", Multiply, ExtendedFromInt64(100000000000000000), ExtendedFromInt64(100000000000000000),
         0x406F, 0xF684DF56C3E01BC7U},
        {"1 + 2^-64 is a tie, to even", Add, Power(0), Power(-64), 0x3FFF, One},
        {"1 + 3 x 2^-65 rounds up", Add, Power(0), Make(0x3FBF, 0xC000000000000000U), 0x3FFF, One | 1},
        {"all ones plus half an ulp carries into the exponent", Add, Make(0x3FFF, ~std::uint64_t{0}), Power(-64),
         0x4000, One},
        {"x - x is +0", Add, ExtendedFromInt64(7), ExtendedFromInt64(-7), 0x0000, 0},
        {"-0 + -0 is -0", Add, Make(0x8000, 0), Make(0x8000, 0), 0x8000, 0},
        {"-0 + +0 is +0", Add, Make(0x8000, 0), Make(0x0000, 0), 0x0000, 0},
        {"+0 + -0 is +0", Add, Make(0x0000, 0), Make(0x8000, 0), 0x0000, 0},
        {"cancellation is exact", Add, Make(0x3FFF, One | 1), Make(0xBFFF, One), 0x3FC0, One},
        {"half the smallest normal is denormal", Multiply, Power(-16382), ExtendedFromDouble(0.5), 0x0000,
         0x4000000000000000U},
        {"half the smallest denormal is a tie, to zero", Multiply, Make(0x0000, 1), ExtendedFromDouble(0.5), 0x0000, 0},
        {"three quarters of the smallest denormal rounds up to it", Multiply, Make(0x0000, 1), ExtendedFromDouble(0.75),
         0x0000, 1},
        {"denormal sum reaching the smallest normal", Add, Make(0x0000, 0x7FFFFFFFFFFFFFFFU), Make(0x0000, 1), 0x0001,
         One},
        {"a product just below the smallest normal: a denormal tie, to even, which is the smallest normal", Multiply,
         Make(0x3FFE, ~std::uint64_t{0}), Power(-16382), 0x0001, One},
        {"overflow gives infinity", Multiply, Power(16383), ExtendedFromInt64(2), 0x7FFF, One},
        {"negative overflow", Divide, Power(16383), Make(0xBFFE, One), 0xFFFF, One},
        {"1/0 is infinity", Divide, ExtendedFromInt64(1), ExtendedFromInt64(0), 0x7FFF, One},
        {"0 x inf is the default NaN", Multiply, ExtendedFromInt64(0), Make(0x7FFF, One), 0xFFFF, 0xC000000000000000U},
        {"inf - inf is the default NaN", Add, Make(0x7FFF, One), Make(0xFFFF, One), 0xFFFF, 0xC000000000000000U},
        {"a quiet NaN passes through", Add, ExtendedFromInt64(1), quietNaN, 0x7FFF, 0xC000000000000123U},
        {"a signaling NaN comes back quiet", Multiply, Make(0xFFFF, One | 5), ExtendedFromInt64(2), 0xFFFF,
         0xC000000000000005U},
    };
    for (const BinaryCase& c : cases) ExpectBits(c.operation(c.a, c.b), c.signExponent, c.significand, c.what);
}

// The 64-bit significand holds any int64 or double exactly. -2^63 needs its magnitude handled as
// unsigned, as 2^63 does not fit in int64. 2^63 - 1 has 63 bits, so it moves up one place under
// exponent 62, or 0x403D. A double's fraction moves up 11 places, which turns the NaN payload 1
// into 0x800. Subnormal doubles are normalized: 2^-1074 gets the exponent 16383 - 1074 = 0x3BCD.
TEST_F(ExtendedMasked, ConversionsFromIntegersAndDoublesAreExact) {
    ExpectBits(ExtendedFromInt64(0), 0x0000, 0, "0 is +0");
    ExpectBits(ExtendedFromInt64(-1), 0xBFFF, One, "-1");
    ExpectBits(ExtendedFromInt64(std::numeric_limits<std::int64_t>::min()), 0xC03E, One, "-2^63");
    ExpectBits(ExtendedFromInt64(std::numeric_limits<std::int64_t>::max()), 0x403D, ~std::uint64_t{0} << 1,
               "2^63 - 1 keeps all its bits");
    ExpectBits(ExtendedFromDouble(-0.0), 0x8000, 0, "-0");
    ExpectBits(ExtendedFromDouble(0.1), 0x3FFB, 0xCCCCCCCCCCCCD000U, "0.1 as stored in a double");
    ExpectBits(ExtendedFromDouble(DoubleFrom(1)), 0x3BCD, One, "the smallest subnormal double, normal here");
    ExpectBits(ExtendedFromDouble(DoubleFrom(0x000FFFFFFFFFFFFFU)), 0x3C00, 0xFFFFFFFFFFFFF000U,
               "the largest subnormal double");
    ExpectBits(ExtendedFromDouble(std::numeric_limits<double>::infinity()), 0x7FFF, One, "infinity");
    ExpectBits(ExtendedFromDouble(DoubleFrom(0x7FF0000000000001U)), 0x7FFF, 0xC000000000000800U,
               "a signaling NaN comes back quiet");
}

// A normal double keeps 53 bits, so the low 11 of the 64 are dropped and One >> 53, or 2^10, is
// exactly half a unit. Subnormal results keep fewer bits and must still round just once: (1 +
// 2^-63) x 2^-1075 lies above half of the smallest subnormal and rounds up, while rounding to 53
// bits first would leave exactly 2^-1075, a tie that falls to zero.
TEST_F(ExtendedMasked, RoundToDoubleRoundsOnceWithSubnormalsAndOverflow) {
    struct Case {
        const char* what;
        Extended value;
        std::uint64_t bits;
    } const cases[] = {
        {"1 + 2^-53 is a tie, to even", Make(0x3FFF, One | (One >> 53)), 0x3FF0000000000000U},
        {"1 + 3 x 2^-53 is a tie, to even", Make(0x3FFF, One | (One >> 52) | (One >> 53)), 0x3FF0000000000002U},
        {"1 + 2^-53 + 2^-63 rounds up", Make(0x3FFF, One | (One >> 53) | 1), 0x3FF0000000000001U},
        {"2/3", Make(0x3FFE, 0xAAAAAAAAAAAAAAABU), 0x3FE5555555555555U},
        {"all ones carries into the next binade", Make(0x3FFF, ~std::uint64_t{0}), 0x4000000000000000U},
        {"1.5 x 2^-1074 is a tie, to even", Make(0x3BCD, 0xC000000000000000U), 0x0000000000000002U},
        {"2^-1075 is a tie, to zero", Make(0x3BCC, One), 0x0000000000000000U},
        {"just above 2^-1075 rounds up", Make(0x3BCC, One | 1), 0x0000000000000001U},
        {"negative tiny keeps its sign", Make(0xBB00, One), 0x8000000000000000U},
        {"just below the smallest normal rounds up to it", Make(0x3C00, ~std::uint64_t{0}), 0x0010000000000000U},
        {"beyond the largest double overflows", Make(0x43FE, ~std::uint64_t{0}), 0x7FF0000000000000U},
        {"an extended infinity", Make(0xFFFF, One), 0xFFF0000000000000U},
        {"the default NaN", Make(0xFFFF, 0xC000000000000000U), 0xFFF8000000000000U},
    };
    // Comparing bits also checks the negative zero and the exact NaN, which a comparison of
    // doubles could not.
    for (const Case& c : cases) EXPECT_EQ(DoubleBits(RoundToDouble(c.value)), c.bits) << c.what;
}

// The expected values are compared by bits, so -0.5 and -0.3 must give -0.0, not 0.0. 1e300 has no
// fraction bits and must come back unchanged.
TEST_F(ExtendedMasked, RoundToIntegerTiesToEvenAndKeepsTheSign) {
    struct Case {
        double value;
        double integer;
    } const cases[] = {{0.5, 0.0},   {1.5, 2.0},     {2.5, 2.0},   {-2.5, -2.0},  {-0.5, -0.0},
                       {-0.3, -0.0}, {0.49999, 0.0}, {2.50001, 3}, {1e300, 1e300}};
    for (const Case& c : cases) {
        const double got = RoundToDouble(RoundToInteger(ExtendedFromDouble(c.value)));
        EXPECT_EQ(DoubleBits(got), DoubleBits(c.integer)) << c.value;
    }
    // Near 2^63 and 2^64 the integers are as the formatter needs them.
    const Extended belowTwoTo64 = Make(0x403E, ~std::uint64_t{0});
    // With exponent 63 all 64 significand bits are integer bits, so 2^64 - 1 passes through
    // unrounded and fills the whole unsigned range.
    EXPECT_EQ(IntegerToUint64(RoundToInteger(belowTwoTo64)), ~std::uint64_t{0});
    // With exponent 62 the lowest bit is worth 1/2. The neighbours are 2^63 - 1 and 2^63; the even
    // one is 2^63, so the carry runs through every bit into the exponent, and the result no longer
    // fits a signed 64-bit integer.
    const Extended tieBelowTwoTo63 = Make(0x403D, ~std::uint64_t{0});  // 2^63 - 1/2
    EXPECT_EQ(IntegerToUint64(RoundToInteger(tieBelowTwoTo63)), std::uint64_t{1} << 63);
    // The exponent is 60, so the lowest bit is worth 2^-3: the value is 2^60 + 1/8 and the
    // fraction is dropped.
    EXPECT_EQ(IntegerToUint64(RoundToInteger(Make(0x403B, One | 1))), std::uint64_t{1} << 60);
}

// Equality goes by value, not by bits. NaN is tried on both sides of IsLess, because a form that
// swaps operands or negates the opposite comparison could get one side right and the other wrong.
// The negative pairs check that larger magnitudes order lower. In the last case exponent field 0
// has the same scale as field 1, so with the leading bit set both encodings mean 2^-16382.
TEST_F(ExtendedMasked, ComparisonsTreatZerosAsEqualAndNaNsAsUnordered) {
    const Extended negativeZero = Make(0x8000, 0), zero = Make(0x0000, 0);
    const Extended nan = Make(0x7FFF, 0xC000000000000000U);
    const Extended denormal = Make(0x0000, 1);
    EXPECT_TRUE(IsEqual(negativeZero, zero));
    EXPECT_FALSE(IsLess(negativeZero, zero));
    EXPECT_TRUE(IsLess(zero, denormal));
    EXPECT_TRUE(IsLess(Make(0x8000, 1), negativeZero));
    EXPECT_TRUE(IsLess(ExtendedFromInt64(-3), ExtendedFromInt64(-2)));
    EXPECT_FALSE(IsLess(nan, ExtendedFromInt64(1)));
    EXPECT_FALSE(IsLess(ExtendedFromInt64(1), nan));
    EXPECT_FALSE(IsEqual(nan, nan));
    EXPECT_TRUE(IsEqual(Make(0x0000, One), Power(-16382))) << "a pseudo-denormal equals the smallest normal";
}

// ----------------------------------------------------------------------------
#if GTEST_HAS_DEATH_TEST
// Faults. The child installs a handler that exits with the low byte of the
// fault code, loads a control word and runs the operation; a follow-up
// operation reaches the x87, which reports a pending exception only at
// its next instruction.

void ExitWithFaultCode(std::uint32_t faultCode, std::uint32_t) { platform::ExitProcess(faultCode & 0xFF); }

// Never returns: it is the body of a death test's child and ends that process on either path. Exit
// code 0 means that no fault arrived, so a fault code whose low byte is 0 could not be told apart
// from success.
template <typename Operation>
void RunUnder(std::uint16_t controlWord, Operation operation) {
    // The handler has to be in place before the control word unmasks anything; a fault without it
    // would not produce the exit code that the test expects.
    platform::InstallFaultHandler(ExitWithFaultCode);
    platform::ResetFpu(controlWord);
    operation();
    (void)IsEqual(ExtendedFromInt64(0), ExtendedFromInt64(0));
    // Masks the exceptions again before leaving, so that the code run on exit does not work under
    // the scenario's control word.
    platform::ResetFpu(AllMasked);
    platform::ExitProcess(0);
}

// Cuts the expected code to the same low byte that the handler exits with, since a POSIX exit
// status carries only eight bits.
int CodeByte(std::uint32_t faultCode) { return static_cast<int>(faultCode & 0xFF); }

// Each EXPECT_EXIT gets its own child, so a fault in one scenario cannot affect the next. The
// final scenario runs three operations in one child: 2/3 is inexact, 2^-16382 x 2^-10 is tiny, and
// the smallest subnormal double is a denormal operand. Its exit code 0 shows that none of the
// three faulted.
TEST(ExtendedFaults, ProgramWordFaultsOnInvalidZeroDivideAndOverflowOnly) {
    const Extended huge = Power(16383);
    EXPECT_EXIT(RunUnder(ProgramWord, [] { (void)Divide(ExtendedFromInt64(1), ExtendedFromInt64(0)); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatDivideByZero)), "");
    EXPECT_EXIT(RunUnder(ProgramWord, [&] { (void)Multiply(huge, huge); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatOverflow)), "");
    EXPECT_EXIT(RunUnder(ProgramWord, [&] { (void)Multiply(ExtendedFromInt64(0), Make(0x7FFF, One)); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatInvalidOperation)), "");
    // 2^16383 is an ordinary extended value, so the overflow comes solely from narrowing it to a
    // double, whose range ends just below 2^1024.
    EXPECT_EXIT(RunUnder(ProgramWord, [&] { (void)RoundToDouble(huge); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatOverflow)), "");
    // Inexact, underflow and denormal operands pass.
    EXPECT_EXIT(RunUnder(ProgramWord,
                         [] {
                             (void)Divide(ExtendedFromInt64(2), ExtendedFromInt64(3));
                             (void)Multiply(Power(-16382), Power(-10));
                             (void)ExtendedFromDouble(DoubleFrom(1));
                         }),
                testing::ExitedWithCode(0), "");
}

// The operands are chosen so that the expected exception is the one that can be reported. 2^-16382
// x 2^-1 is exactly representable as a denormal, so inexact cannot be what faults there.
TEST(ExtendedFaults, UnmaskedInexactUnderflowAndDenormalFault) {
    EXPECT_EXIT(RunUnder(NothingMasked, [] { (void)Divide(ExtendedFromInt64(2), ExtendedFromInt64(3)); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatInexactResult)), "");
    // 1 + 2^-63 is exact as an extended, but a double near 1 has steps of 2^-52, so the conversion
    // must drop the last bit.
    EXPECT_EXIT(RunUnder(NothingMasked, [] { (void)RoundToDouble(Make(0x3FFF, One | 1)); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatInexactResult)), "");
    // Unmasked, an exact tiny result underflows too.
    EXPECT_EXIT(RunUnder(NothingMasked, [] { (void)Multiply(Power(-16382), Power(-1)); }),
                testing::ExitedWithCode(CodeByte(platform::FaultFloatUnderflow)), "");
    // The x87 reports a denormal operand as the platform's underflow signal on POSIX.
    const auto denormalFault = [](int status) {
        // EXPECT_EXIT accepts any predicate on the raw exit status, so two ExitedWithCode checks
        // are combined to allow either code.
        return testing::ExitedWithCode(CodeByte(platform::FaultFloatDenormalOperand))(status) ||
               testing::ExitedWithCode(CodeByte(platform::FaultFloatUnderflow))(status);
    };
    // Widening a double loses nothing, so the denormal operand is the only exception here even
    // with every mask clear.
    EXPECT_EXIT(RunUnder(NothingMasked, [] { (void)ExtendedFromDouble(DoubleFrom(1)); }), denormalFault, "");
    // This sum is inexact as well, so the control word leaves the denormal exception alone
    // unmasked; otherwise the inexact result could fault too.
    EXPECT_EXIT(RunUnder(0x133D, [] { (void)Add(Make(0x0000, 1), ExtendedFromInt64(1)); }), denormalFault, "");
}
#else
// A fault ends the run, which here is a child process of the test; a
// WebAssembly instance under WASI has no process to fork. There the scenario
// program extended_fault shows these faults, one run of its module each.
constexpr const char* NoChildProcess = "no death tests: WASI has no child process to end";
// The skipped tests keep the names of the real ones, so a run without child processes lists them
// as skipped instead of leaving them out.
TEST(ExtendedFaults, ProgramWordFaultsOnInvalidZeroDivideAndOverflowOnly) { GTEST_SKIP() << NoChildProcess; }
TEST(ExtendedFaults, UnmaskedInexactUnderflowAndDenormalFault) { GTEST_SKIP() << NoChildProcess; }
// Its real counterpart also requires death tests, so the two definitions can never meet in one
// build.
TEST(ExtendedFaults, SoftwareFormLocatesTheCaller) { GTEST_SKIP() << NoChildProcess; }
#endif

#if defined(SEGMENTS_SOFT_EXTENDED) && GTEST_HAS_DEATH_TEST
// The software form reports the statement that called the operation.
std::uint32_t callerStart = 0;

// Exits with 3 when the location lies in the 255 bytes after the start of DivideByZeroHere, and
// with 4 otherwise. The order test comes first because the unsigned subtraction would wrap for a
// lower address. The window assumes that the call returns within that distance, so code added
// ahead of the division could push it out.
void ExitWithLocationCheck(std::uint32_t, std::uint32_t location) {
    platform::ExitProcess(location > callerStart && location - callerStart < 256 ? 3 : 4);
}

// Not a tail call, so that the return address lies in this function.
volatile std::uint64_t sink = 0;
// Inlining would put the call inside the test body, away from the address recorded in callerStart.
// The volatile store uses the quotient, so work remains after the division and the call cannot be
// dropped.
[[gnu::noinline]] void DivideByZeroHere(Extended a) { sink = BitsOf(Divide(a, ExtendedFromInt64(0))).significand; }

// callerStart must be set before the division, because the handler reads it, and both happen in
// the child. Exit code 5 means that the division returned without a fault, which keeps that
// failure distinct from 4, a fault reported at the wrong place.
TEST(ExtendedFaults, SoftwareFormLocatesTheCaller) {
    EXPECT_EXIT(
        {
            callerStart = platform::CodeLocation(reinterpret_cast<const void*>(&DivideByZeroHere));
            platform::InstallFaultHandler(ExitWithLocationCheck);
            platform::ResetFpu(ProgramWord);
            DivideByZeroHere(ExtendedFromInt64(1));
            platform::ExitProcess(5);
        },
        testing::ExitedWithCode(3), "");
}
#endif

}  // namespace
}  // namespace extended
