// FormatReal against its independent reference built on MPFR at a precision
// of 64 bits (tests/support/format_real_reference.h).
//
// The values cover the whole double range: random bit patterns, values near
// decimal ties x.xxx5 at every position, near powers of ten, integers near
// 2^53, 2^63 and 2^64, the boundaries of the fixed form (1, 10, 16, 2^120),
// subnormals and the largest doubles, plus random extended values that no
// double gives. Each value is formatted with 0 to 20 decimals, with a random
// count up to 216 and a random width, and in the exponent form.
//
// SEGMENTS_DIFFERENTIAL_VALUES sets the count of values (default 1000000),
// SEGMENTS_DIFFERENTIAL_SEED the seed of the generator.
#include <bit>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "extended/extended.h"
#include "tests/support/differential.h"
#include "tests/support/format_real_reference.h"
#include "textio/format_real.h"

namespace {

using extended::Extended;
using extended::ExtendedBits;
using test_support::FormatRealReference;

// Moves a finite double by a few units in the last place either way.
double Nudge(double value, int units) {
    for (; units > 0; --units) value = std::nextafter(value, HUGE_VAL);
    for (; units < 0; ++units) value = std::nextafter(value, -HUGE_VAL);
    return value;
}

class ValueSource {
public:
    explicit ValueSource(std::uint64_t seed) : random_(seed) {}

    // A value of one of the kinds, in turn, as extended bits.
    ExtendedBits Next(std::uint64_t index) {
        switch (index % 8) {
            case 0: return Widen(std::bit_cast<double>(random_()));
            case 1: return Widen(NearDecimalTie());
            case 2: return Widen(NearPowerOfTen());
            case 3: return Widen(NearIntegerBoundary());
            case 4: return Widen(TinyOrHuge());
            case 5: return Widen(NearFormBoundary());
            case 6: return Widen(std::bit_cast<double>(random_()));
            default: return ExtendedOnly();
        }
    }

private:
    std::uint64_t Below(std::uint64_t bound) { return random_() % bound; }
    int Between(int low, int high) { return low + static_cast<int>(Below(static_cast<std::uint64_t>(high - low) + 1)); }
    double Signed(double value) { return (random_() & 1U) != 0 ? -value : value; }

    static ExtendedBits Widen(double value) { return extended::BitsOf(extended::ExtendedFromDouble(value)); }

    // "I.FFF5" with the 5 at a random decimal position, up to 19 decimals,
    // read as the nearest double and moved by up to 2 units.
    double NearDecimalTie() {
        const int integerDigits = Between(0, 12);
        const int decimals = Between(0, 19);
        std::string text;
        for (int i = 0; i < integerDigits; ++i) text += static_cast<char>('0' + Below(10));
        if (text.empty()) text = "0";
        text += ".";
        for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + Below(10));
        text += "5";
        return Signed(Nudge(std::strtod(text.c_str(), nullptr), Between(-2, 2)));
    }

    // 10^k, or 9.99...95 x 10^k, for k over the whole range.
    double NearPowerOfTen() {
        char text[48];
        const int k = Between(-325, 308);
        if ((random_() & 1U) != 0) {
            std::snprintf(text, sizeof text, "1e%d", k);
        } else {
            std::snprintf(text, sizeof text, "9.%.*s5e%d", Between(0, 17), "99999999999999999", k);
        }
        const double value = std::strtod(text, nullptr);
        if (!std::isfinite(value) || value == 0) return Signed(1.0);
        return Signed(Nudge(value, Between(-3, 3)));
    }

    double NearIntegerBoundary() {
        static const double boundaries[] = {0x1p53, 0x1p63, 0x1p64, 1e18, 1e17, 1e19};
        const double boundary = boundaries[Below(6)];
        if ((random_() & 3U) == 0) return Signed(static_cast<double>(random_() >> Below(64)));
        return Signed(Nudge(boundary, Between(-40, 40)));
    }

    double TinyOrHuge() {
        switch (Below(4)) {
            case 0: return Signed(std::bit_cast<double>(random_() & 0x000FFFFFFFFFFFFFU));  // subnormal
            case 1: return Signed(Nudge(DBL_MIN, Between(-5, 5)));
            case 2: return Signed(Nudge(DBL_MAX, -Between(0, 20)));
            default:
                return Signed(std::ldexp(1.0 + static_cast<double>(Below(1U << 20)) / 0x1p20,
                                         (random_() & 1U) != 0 ? Between(900, 1023) : -Between(900, 1074)));
        }
    }

    // Where the form or the scaling changes: 1, 10, 16, 2^120, 10^36.
    double NearFormBoundary() {
        static const double boundaries[] = {1.0, 10.0, 16.0, 0x1p120, 1e36, 1e35, 0.1};
        return Signed(Nudge(boundaries[Below(7)], Between(-6, 6)));
    }

    // Normal extended values with a full 64-bit significand and any exponent.
    ExtendedBits ExtendedOnly() {
        const bool negative = (random_() & 1U) != 0;
        const auto exponent = static_cast<std::uint16_t>(1 + Below(32766));
        return {negative, exponent, random_() | 0x8000000000000000U};
    }

    std::mt19937_64 random_;
};

std::string Describe(const ExtendedBits& bits, int width, int decimals) {
    char text[160];
    std::snprintf(text, sizeof text, "sign %d exponent %u significand 0x%016llX width %d decimals %d",
                  bits.negative ? 1 : 0, static_cast<unsigned>(bits.biasedExponent),
                  static_cast<unsigned long long>(bits.significand), width, decimals);
    return text;
}

TEST(FormatRealDifferential, MatchesTheExactReferenceOverTheWholeRange) {
    const std::uint64_t count = test_support::NumberFromEnvironment("SEGMENTS_DIFFERENTIAL_VALUES", 1000000);
    const std::uint64_t seed = test_support::DifferentialSeed();
    ValueSource values(seed);
    std::mt19937_64 shapes(seed ^ 0x5DEECE66DU);

    std::uint64_t compared = 0;
    test_support::Mismatches mismatches(10);
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < count; ++i) {
        const ExtendedBits bits = values.Next(i);
        const FormatRealReference reference(bits);
        const Extended value = extended::ExtendedFromBits(bits);

        auto check = [&](int width, int decimals) {
            textio::RealText out;
            textio::FormatReal(value, width, decimals, out);
            ++compared;
            const std::string got(out.text, out.length);
            const std::string want = reference.Text(width, decimals);
            if (got == want) return;
            std::string what = Describe(bits, width, decimals);
            what.append("\n  got  \"").append(got).append("\"\n  want \"").append(want).append("\"");
            mismatches.Note(what);
        };
        for (int decimals = 0; decimals <= 20; ++decimals) check(0, decimals);
        check(static_cast<int>(shapes() % 31), -1 - static_cast<int>(shapes() % 5));
        check(static_cast<int>(shapes() % 300), static_cast<int>(shapes() % 240));
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("compared %llu texts of %llu values in %.1f s (seed %llu)\n", static_cast<unsigned long long>(compared),
                static_cast<unsigned long long>(count), seconds.count(), static_cast<unsigned long long>(seed));
    EXPECT_EQ(mismatches.Count(), 0U);
}

// The reference itself, on rows whose texts are known independently.
TEST(FormatRealDifferential, ReferenceAgreesWithKnownTexts) {
    struct Row {
        double value;
        int width;
        int decimals;
        const char* text;
    };
    const Row rows[] = {
        {0.0625, 0, 3, "0.063"},
        {0.1235, 0, 3, "0.124"},
        {1.0005, 0, 3, "1.000"},
        {-0.0, 0, 3, "-0.000"},
        {9.9996, 0, 3, "10.000"},
        {16383.5, 0, 3, "16383.500"},
        {0x1p63, 0, 3, "9223372036854775810.000"},
        {0x1p120, 0, 3, " 1.3E+0036"},
        {129.0, 10, -1, " 1.3E+0002"},
        {1.0 / 3.0, 0, 20, "0.33333333333333331000"},
    };
    for (const Row& row : rows) {
        const FormatRealReference reference(extended::BitsOf(extended::ExtendedFromDouble(row.value)));
        EXPECT_EQ(reference.Text(row.width, row.decimals), row.text) << row.value;
    }
}

}  // namespace
