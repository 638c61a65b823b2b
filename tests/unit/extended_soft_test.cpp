// The software extended arithmetic's own parts: the two forms of its 128-bit
// helpers agree, and the exception flags follow the x87's rules where
// they differ from a plain reading of the standard (which mask decides
// underflow, what a zero-divide or a store to memory reports, which fault
// comes first).
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "extended/soft_core.h"
#include "extended/uint128.h"
#include "platform/faults.h"

namespace extended {
namespace {

#if defined(SEGMENTS_HAVE_BUILTIN_UINT128)
TEST(Uint128, PortableFormAgreesWithTheCompilers) {
    std::mt19937_64 random(11);
    const std::uint64_t edges[] = {0,
                                   1,
                                   2,
                                   0x7FFFFFFFFFFFFFFFU,
                                   0x8000000000000000U,
                                   0x8000000000000001U,
                                   0xFFFFFFFF00000000U,
                                   0x00000000FFFFFFFFU,
                                   ~std::uint64_t{0} - 1,
                                   ~std::uint64_t{0}};
    const auto draw = [&](int i) { return i % 3 == 0 ? edges[random() % 10] : random() >> (random() % 64); };
    for (int i = 0; i < 300000; ++i) {
        const std::uint64_t a = draw(i), b = draw(i + 1);
        const Uint128 portable = portable_wide::MultiplyFull(a, b), builtin = builtin_wide::MultiplyFull(a, b);
        ASSERT_EQ(portable.high, builtin.high) << a << " x " << b;
        ASSERT_EQ(portable.low, builtin.low) << a << " x " << b;

        const std::uint64_t divisor = draw(i + 2) | (i % 2 == 0 ? 0x8000000000000000U : 1U);
        const Uint128 dividend{divisor == 1 ? 0 : draw(i) % divisor, draw(i + 1)};  // high < divisor
        const Quotient64 slow = portable_wide::Divide(dividend, divisor);
        const Quotient64 fast = builtin_wide::Divide(dividend, divisor);
        ASSERT_EQ(slow.quotient, fast.quotient) << dividend.high << ":" << dividend.low << " / " << divisor;
        ASSERT_EQ(slow.remainder, fast.remainder) << dividend.high << ":" << dividend.low << " / " << divisor;
    }
}
#endif

TEST(Uint128, StickyShiftKeepsLostBitsAsOne) {
    const Uint128 value{0x8000000000000000U, 0x0000000000000001U};
    EXPECT_EQ(ShiftRightSticky(value, 1).low, 1U);
    EXPECT_EQ(ShiftRightSticky(value, 64).low, 0x8000000000000001U);
    EXPECT_EQ(ShiftRightSticky({0x8000000000000000U, 0}, 64).low, 0x8000000000000000U);
    EXPECT_EQ(ShiftRightSticky({5, 0}, 65).low, 3U) << "bit 66 to bit 1, bit 64 lost";
    EXPECT_EQ(ShiftRightSticky({4, 0}, 65).low, 2U);
    EXPECT_EQ(ShiftRightSticky(value, 500).low, 1U);
    EXPECT_EQ(ShiftRightSticky({0, 0}, 90).low, 0U);
}

namespace soft_rules {

using soft::FlagDenormal;
using soft::FlagInexact;
using soft::FlagInvalid;
using soft::FlagOverflow;
using soft::FlagUnderflow;
using soft::FlagZeroDivide;

constexpr std::uint16_t AllMasked = 0x133F;
constexpr std::uint16_t NothingMasked = 0x1300;
constexpr std::uint64_t One = 0x8000000000000000U;

Extended Power(int exponent) { return {One, static_cast<std::uint16_t>(16383 + exponent)}; }

TEST(SoftExtendedFlags, UnderflowDependsOnItsMask) {
    const Extended smallest = Power(-16382);
    // Exact and tiny: no flag while masked, underflow alone when unmasked.
    EXPECT_EQ(soft::MultiplyUnder(smallest, Power(-1), AllMasked).flags, 0);
    EXPECT_EQ(soft::MultiplyUnder(smallest, Power(-1), NothingMasked).flags, FlagUnderflow);
    // Denormalizing loses a bit: underflow and inexact while masked; unmasked,
    // the result before denormalizing was exact, so underflow alone.
    const Extended oddTiny{One | 1, static_cast<std::uint16_t>(16383 - 16382)};
    EXPECT_EQ(soft::MultiplyUnder(oddTiny, Power(-1), AllMasked).flags, FlagUnderflow | FlagInexact);
    EXPECT_EQ(soft::MultiplyUnder(oddTiny, Power(-1), NothingMasked).flags, FlagUnderflow);
    // Tininess after rounding: a result that rounds up to the smallest normal is not tiny.
    // (1 + 2^-33)(1 - 2^-33) x 2^-16382 = (1 - 2^-66) x 2^-16382.
    const Extended above{0x8000000040000000U, 1}, below{0xFFFFFFFF80000000U, 16383 - 1};
    const soft::Outcome liftedOut = soft::MultiplyUnder(above, below, AllMasked);
    EXPECT_EQ(liftedOut.flags, FlagInexact);
    EXPECT_EQ(liftedOut.value.signExponent, 1);
    EXPECT_EQ(liftedOut.value.significand, One);
}

TEST(SoftExtendedFlags, PreComputationExceptionsStandAlone) {
    const Extended denormal{1, 0};
    const Extended zero{0, 0};
    EXPECT_EQ(soft::DivideUnder(denormal, zero, AllMasked).flags, FlagZeroDivide);
    EXPECT_EQ(soft::MultiplyUnder(zero, denormal, AllMasked).flags, FlagDenormal);
    // An unmasked denormal operand stops the operation: nothing after it is raised.
    EXPECT_EQ(soft::MultiplyUnder(denormal, Power(-5), 0x133D).flags, FlagDenormal);
    EXPECT_EQ(soft::MultiplyUnder(denormal, Power(-5), AllMasked).flags, FlagDenormal | FlagUnderflow | FlagInexact);
    const Extended signaling{One | 1, 0x7FFF};
    EXPECT_EQ(soft::AddUnder(signaling, denormal, AllMasked).flags, FlagInvalid);
}

TEST(SoftExtendedFlags, StoreThatOverflowsUnmaskedReportsNoInexact) {
    const Extended huge = Power(2000);
    EXPECT_EQ(soft::ToDoubleUnder(huge, AllMasked).flags, FlagOverflow | FlagInexact);
    EXPECT_EQ(soft::ToDoubleUnder(huge, NothingMasked).flags, FlagOverflow);
    // The same overflow inside the extended format reports inexact when it is.
    const Extended almostTwo{~std::uint64_t{0}, 0x7FFE};
    EXPECT_EQ(soft::MultiplyUnder(almostTwo, almostTwo, NothingMasked).flags, FlagOverflow | FlagInexact);
}

TEST(SoftExtendedFlags, NaNOperandsFollowTheX87Choice) {
    const Extended quietSmall{0xC000000000000001U, 0x7FFF}, quietLarge{0xC000000000000002U, 0xFFFF};
    const Extended signalingLarge{0xBFFFFFFFFFFFFFFFU, 0x7FFF};
    EXPECT_EQ(soft::AddUnder(quietSmall, quietLarge, AllMasked).value.significand, quietLarge.significand);
    EXPECT_EQ(soft::AddUnder(quietLarge, quietSmall, AllMasked).value.signExponent, 0xFFFF);
    // A quiet NaN wins over a signaling one whatever their significands, and invalid is raised.
    const soft::Outcome mixed = soft::MultiplyUnder(signalingLarge, quietSmall, AllMasked);
    EXPECT_EQ(mixed.value.significand, quietSmall.significand);
    EXPECT_EQ(mixed.flags, FlagInvalid);
    // An unnormal (integer bit clear) is refused: invalid and the default NaN.
    const soft::Outcome unnormal = soft::AddUnder({0x4000000000000000U, 0x3FFF}, Power(0), AllMasked);
    EXPECT_EQ(unnormal.value.signExponent, 0xFFFF);
    EXPECT_EQ(unnormal.value.significand, 0xC000000000000000U);
    EXPECT_EQ(unnormal.flags, FlagInvalid);
}

TEST(SoftExtendedFlags, FaultIsTheFirstUnmaskedException) {
    EXPECT_EQ(soft::FaultCodeFor(FlagInexact | FlagUnderflow, 0x1332), 0U);
    EXPECT_EQ(soft::FaultCodeFor(FlagInexact | FlagOverflow, 0x1332), platform::FaultFloatOverflow);
    EXPECT_EQ(soft::FaultCodeFor(FlagInexact | FlagUnderflow, NothingMasked), platform::FaultFloatUnderflow);
    EXPECT_EQ(soft::FaultCodeFor(FlagInexact, NothingMasked), platform::FaultFloatInexactResult);
    EXPECT_EQ(soft::FaultCodeFor(FlagDenormal | FlagInexact, 0x1330), platform::FaultFloatDenormalOperand);
    EXPECT_EQ(soft::FaultCodeFor(FlagDenormal | FlagInexact, 0x1332), 0U);
    EXPECT_EQ(soft::FaultCodeFor(FlagZeroDivide, 0x1332), platform::FaultFloatDivideByZero);
    EXPECT_EQ(soft::FaultCodeFor(FlagInvalid, 0x1332), platform::FaultFloatInvalidOperation);
}

}  // namespace soft_rules
}  // namespace
}  // namespace extended
