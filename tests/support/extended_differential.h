// The loop and the words of the tests that compare the software extended
// arithmetic with a reference (the x87, MPFR): each kind of operation
// runs on its own stream of drawn operands, and a mismatch names the
// operands by their encoding.
#pragma once

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "tests/support/differential.h"
#include "tests/support/extended_draw.h"

namespace extended::test {

using test_support::Mismatches;

// The program's precision and rounding with every exception masked: the
// word under which results are compared.
inline constexpr std::uint16_t AllMasked = 0x133F;

// The sign and exponent field, a colon, then the significand.
inline std::string Hex(Extended x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, x.signExponent, x.significand);
    return text;
}

// The bits of a double.
inline std::string Hex(double x) {
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIX64, std::bit_cast<std::uint64_t>(x));
    return text;
}

// Runs `count` comparisons of one kind, whose operands come from a stream of
// their own. `one(draw, mismatches)` draws and checks one; where it returns
// false it compared nothing (the reference has no answer there), and
// another is drawn. A thousand mismatches are enough to stop.
template <typename One>
void RunKind(std::uint64_t kind, std::uint64_t count, One one) {
    Draw draw(test_support::DifferentialSeed() * 16 + kind);
    Mismatches mismatches;
    std::uint64_t compared = 0;
    while (compared < count && mismatches.Count() < 1000) {
        if constexpr (std::is_void_v<decltype(one(draw, mismatches))>) {
            one(draw, mismatches);
            ++compared;
        } else if (one(draw, mismatches)) {
            ++compared;
        }
    }
    EXPECT_EQ(mismatches.Count(), 0U) << "of " << count << " operations";
}

}  // namespace extended::test
