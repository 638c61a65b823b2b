// The classifier on the geometry that decides each verdict, including the
// pairs that 32-bit products would misjudge.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "app/classify_segments.h"
#include "extended/extended.h"
#include "platform/faults.h"
#include "platform/platform.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"

namespace app {
namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

struct Case {
    const char* what;
    Point a, b, c, d;
    SegmentRelation relation;
    double x, y;  // checked bit for bit for SingleCrossing
};

class Classify : public testing::TestWithParam<Case> {};

TEST_P(Classify, GivesRelationAndExactPoint) {
    const Case& t = GetParam();
    const Classification got = ClassifySegments(t.a, t.b, t.c, t.d);
    ASSERT_EQ(got.relation, t.relation) << t.what;
    if (t.relation != SingleCrossing) return;
    EXPECT_EQ(std::signbit(got.x), std::signbit(t.x)) << t.what;
    EXPECT_EQ(got.x, t.x) << t.what;
    EXPECT_EQ(got.y, t.y) << t.what;
}

const double TwoThirds = 2.0 / 3.0;

INSTANTIATE_TEST_SUITE_P(
    Table, Classify,
    testing::Values(
        Case{"crossing at (1,1)", {0, 0}, {2, 2}, {0, 2}, {2, 0}, SingleCrossing, 1, 1},
        Case{"same segments reversed", {2, 2}, {0, 0}, {2, 0}, {0, 2}, SingleCrossing, 1, 1},
        Case{"shared end point", {0, 0}, {2, 2}, {2, 2}, {4, 0}, SingleCrossing, 2, 2},
        Case{"end point of the second inside the first", {0, 0}, {4, 0}, {2, 0}, {2, 5}, SingleCrossing, 2, 0},
        Case{"negative coordinates", {-3, -1}, {1, 1}, {-3, 1}, {1, -1}, SingleCrossing, -1, 0},
        Case{"crossing at 2/3 in extended then double",
             {0, 0},
             {1, 1},
             {0, 1},
             {2, 0},
             SingleCrossing,
             TwoThirds,
             TwoThirds},
        Case{"ParamT below 1/3 leaves a tiny negative x",
             {-3, -3},
             {6, 3},
             {0, -1},
             {-1, 5},
             SingleCrossing,
             -1.6653345369377348e-16,
             -1},
        Case{"lines cross beyond both segments", {0, 0}, {1, 1}, {3, 0}, {2, 1}, NoCommonPoint, 0, 0},
        Case{"crossing on the first segment only", {0, 0}, {4, 0}, {2, 1}, {2, 3}, NoCommonPoint, 0, 0},
        Case{"parallel on different lines", {0, 0}, {1, 0}, {0, 1}, {1, 1}, NoCommonPoint, 0, 0},
        Case{"collinear overlapping", {0, 0}, {4, 0}, {2, 0}, {6, 0}, Collinear, 0, 0},
        Case{"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, Collinear, 0, 0},
        Case{"identical segments", {1, 2}, {3, 4}, {1, 2}, {3, 4}, Collinear, 0, 0},
        Case{"second segment a point on the first", {0, 0}, {2, 0}, {1, 0}, {1, 0}, Collinear, 0, 0},
        Case{"second segment a point far off", {0, 0}, {1, 0}, {5, 5}, {5, 5}, Collinear, 0, 0},
        Case{"first segment a point off the second's line", {7, 7}, {7, 7}, {0, 0}, {1, 0}, Collinear, 0, 0},
        Case{"all zero", {0, 0}, {0, 0}, {0, 0}, {0, 0}, Collinear, 0, 0},
        // Products beyond 32 bits: these cross at the origin, and must say so.
        Case{"denominator -2^32", {0, 0}, {65536, 0}, {0, 0}, {0, 65536}, SingleCrossing, 0, 0},
        Case{"products of 10^10",
             {-50000, -50000},
             {50000, 50000},
             {-50000, 50000},
             {50000, -50000},
             SingleCrossing,
             0,
             0},
        // Expected points below were worked out with exact rationals, rounding
        // to 64 then 53 significant bits at each step.
        Case{"difference B.x - A.x of 2^32 - 1",
             {Min32, 0},
             {Max32, 0},
             {0, -1},
             {0, 1},
             SingleCrossing,
             -1.1641532182693481e-10,
             0},
        Case{"long segments crossing off the grid",
             {1, 0},
             {Max32, Max32 - 5},
             {Max32, 0},
             {0, Max32},
             SingleCrossing,
             1073741825.0,
             1073741822.0},
        Case{"diagonals of the full square",
             {Min32, Min32},
             {Max32, Max32},
             {Min32, Max32},
             {Max32, Min32},
             SingleCrossing,
             -0.5,
             -0.5},
        Case{"parallel lines 65536 apart, whose 32-bit products would wrap to equal",
             {0, 0},
             {65536, 0},
             {0, 65536},
             {65536, 65536},
             NoCommonPoint,
             0,
             0},
        Case{"huge collinear segments", {Min32, Min32}, {0, 0}, {1, 1}, {Max32, Max32}, Collinear, 0, 0},
        Case{"lines cross just above the end of the second segment",
             {0, 0},
             {Max32, 1},
             {Max32 - 1, 0},
             {Max32 - 1, Min32},
             NoCommonPoint,
             0,
             0}));

TEST(ClassifyNegativeZero, ZeroNumeratorOverNegativeDenominatorGivesA) {
    // NumeratorT 0 over a negative denominator: ParamT is -0, the point is A itself.
    const Classification got = ClassifySegments({0, 0}, {2, 0}, {0, 1}, {0, -1});
    ASSERT_EQ(got.relation, SingleCrossing);
    EXPECT_EQ(got.x, 0.0);
    EXPECT_EQ(got.y, 0.0);
}

#if GTEST_HAS_DEATH_TEST
// Under a control word that unmasks the precision exception, each quotient
// is an operation that may end the run: both are computed before the range
// test, so an inexact ParamU ends it though ParamT and the point are exact.
// The classification runs in a child whose faults end it as the program's
// do; the x87 reports a pending exception at its next instruction,
// which the comparison after the call provides.
constexpr std::uint16_t ProgramWord = runtime::DefaultFpuControlWord;
constexpr std::uint16_t PrecisionMask = 0x20;
constexpr auto PrecisionUnmasked = static_cast<std::uint16_t>(ProgramWord & ~PrecisionMask);  // 0x1312

struct FaultCase {
    const char* what;
    Point a, b, c, d;
    std::uint16_t controlWord;
    int exitCode;  // the run-time error, or 0
};

void ClassifyUnder(const FaultCase& t) {
    platform::InstallFaultHandler(runtime::OutermostFaultHandler);
    runtime::FpuControlWord = t.controlWord;
    runtime::InitFpu();
    (void)ClassifySegments(t.a, t.b, t.c, t.d);
    (void)extended::IsEqual(extended::ExtendedFromInt64(0), extended::ExtendedFromInt64(0));
    platform::ExitProcess(0);
}

TEST(ClassifyFaultDeathTest, InexactParameterEndsTheRunWhenPrecisionIsUnmasked) {
    const FaultCase cases[] = {
        {"ParamU 1/3 inexact; ParamT 1/2, point (1, 0)", {0, 0}, {2, 0}, {1, -1}, {1, 2}, PrecisionUnmasked, 207},
        {"the same under the program's word", {0, 0}, {2, 0}, {1, -1}, {1, 2}, ProgramWord, 0},
        {"ParamT 1/2 and ParamU 1/2, all exact", {0, 0}, {2, 0}, {1, -1}, {1, 1}, PrecisionUnmasked, 0},
        // The crossing at ParamT 3/2 lies off the first segment: the verdict would be No.
        {"ParamU 1/3 inexact, ParamT 3/2", {0, 0}, {2, 0}, {3, -1}, {3, 2}, PrecisionUnmasked, 207},
    };
    for (const FaultCase& t : cases) {
        EXPECT_EXIT(ClassifyUnder(t), testing::ExitedWithCode(t.exitCode), "") << t.what;
    }
}
#else
// The fault ends the run, which here is a child process of the test; a
// WebAssembly instance under WASI has no process to fork. There the scenario
// program masked_main_flow shows the same fault, one run of its module each.
TEST(ClassifyFaultDeathTest, InexactParameterEndsTheRunWhenPrecisionIsUnmasked) {
    GTEST_SKIP() << "no death tests: WASI has no child process to end";
}
#endif

}  // namespace
}  // namespace app

// Where none of the 32-bit formulas of the classic algorithm overflows, the
// exact classifier must give its verdict and its point to the last bit. The
// reference below is that algorithm, computed in 32-bit integers and x87
// long double, so it exists only where long double is the 80-bit format.
#if defined(__x86_64__) || defined(__i386__)

namespace app {
namespace {

struct Reference {
    bool overflowed = false;

    std::int32_t Fit(std::int64_t value) {
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
            overflowed = true;
        }
        return static_cast<std::int32_t>(value);
    }
    std::int32_t Cross(std::int32_t p1, std::int32_t q1, std::int32_t p2, std::int32_t q2, std::int32_t p3,
                       std::int32_t q3, std::int32_t p4, std::int32_t q4) {
        const std::int32_t left = Fit(std::int64_t{Fit(std::int64_t{p1} - q1)} * Fit(std::int64_t{p2} - q2));
        const std::int32_t right = Fit(std::int64_t{Fit(std::int64_t{p3} - q3)} * Fit(std::int64_t{p4} - q4));
        return Fit(std::int64_t{left} - right);
    }
    Classification Classify(Point a, Point b, Point c, Point d) {
        const std::int32_t den = Cross(a.x, b.x, d.y, c.y, a.y, b.y, d.x, c.x);
        const std::int32_t nt = Cross(a.x, c.x, d.y, c.y, a.y, c.y, d.x, c.x);
        const std::int32_t nu = Cross(a.x, b.x, a.y, c.y, a.y, b.y, a.x, c.x);
        if (den == 0) {
            const bool on = Cross(a.x, c.x, d.y, c.y, a.y, c.y, d.x, c.x) == 0 ||
                            Cross(b.x, c.x, d.y, c.y, b.y, c.y, d.x, c.x) == 0 ||
                            Cross(c.x, a.x, b.y, a.y, c.y, a.y, b.x, a.x) == 0 ||
                            Cross(d.x, a.x, b.y, a.y, d.y, a.y, b.x, a.x) == 0;
            return {on ? Collinear : NoCommonPoint, 0, 0};
        }
        const volatile double t = static_cast<double>(static_cast<long double>(nt) / static_cast<long double>(den));
        const volatile double u = static_cast<double>(static_cast<long double>(nu) / static_cast<long double>(den));
        if (0 > t || t > 1 || 0 > u || u > 1) return {NoCommonPoint, 0, 0};
        const auto along = [&](std::int32_t from, std::int32_t to) {
            const volatile long double step = static_cast<long double>(Fit(std::int64_t{to} - from)) * t;
            const volatile long double sum = step + static_cast<long double>(from);
            return static_cast<double>(sum);
        };
        return {SingleCrossing, along(a.x, b.x), along(a.y, b.y)};
    }
};

TEST(ClassifyAgainst32BitAlgorithm, SameVerdictAndBitsWhereNothingOverflows) {
    std::mt19937 random(7);
    int compared = 0;
    for (int round = 0; round < 400000; ++round) {
        // Small grids give many parallel, collinear and end-point cases; wide ones give odd quotients.
        const std::int32_t span = round % 3 == 0 ? 4 : (round % 3 == 1 ? 1 << 13 : 1 << 20);
        std::uniform_int_distribution<std::int32_t> coordinate(-span, span);
        Point p[4];
        for (Point& q : p) q = {coordinate(random), coordinate(random)};
        Reference reference;
        const Classification expected = reference.Classify(p[0], p[1], p[2], p[3]);
        if (reference.overflowed) continue;
        ++compared;
        const Classification got = ClassifySegments(p[0], p[1], p[2], p[3]);
        ASSERT_EQ(got.relation, expected.relation) << p[0].x << "," << p[0].y << " " << p[1].x << "," << p[1].y;
        if (got.relation != SingleCrossing) continue;
        ASSERT_EQ(std::signbit(got.x), std::signbit(expected.x));
        ASSERT_EQ(got.x, expected.x);
        ASSERT_EQ(got.y, expected.y);
    }
    EXPECT_GT(compared, 200000);
}

}  // namespace
}  // namespace app
#endif
