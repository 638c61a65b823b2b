// The one rounding decision at the places that decide it: just below, at and
// just above one half, from an even and from an odd last kept bit.
#include <cstdint>

#include <gtest/gtest.h>

#include "extended/round_nearest_even.h"

namespace extended {
namespace {

TEST(TiesToEvenIncrement, RoundsUpAboveHalfAndAtHalfOnlyFromOdd) {
    constexpr std::uint64_t Half = std::uint64_t{1} << 63;
    struct Row {
        std::uint64_t kept, below, increment;
    };
    const Row rows[] = {
        {0x10, 0, 0},
        {0x11, 0, 0},  // exact
        {0x10, 1, 0},
        {0x11, Half - 1, 0},  // below one half
        {0x10, Half, 0},
        {0x11, Half, 1},  // a tie: to the even neighbour
        {0x10, Half + 1, 1},
        {0x11, Half + 1, 1},                        // a sticky bit lifts it over one half
        {~std::uint64_t{0}, ~std::uint64_t{0}, 1},  // all ones: the caller carries
        {0, Half, 0},
        {1, Half, 1},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TiesToEvenIncrement(row.kept, row.below), row.increment) << row.kept << " " << row.below;
    }
}

}  // namespace
}  // namespace extended
