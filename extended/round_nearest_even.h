// Rounding to nearest, ties to even: the one decision that every rounding of
// the system makes, in the one round-and-pack (round_and_pack.h) and in the
// rounding to a whole number (exact_steps.h).
#pragma once

#include <cstdint>

namespace extended {

// Whether the bits dropped below the kept ones call for one more unit in the
// last kept place: `below` holds them moved up to the top of a 64-bit word
// (bit 63 the first bit below the kept ones, then, anywhere lower, a 1 for any
// non-zero remainder). Over one half rounds up; exactly one half rounds up
// only from an odd last kept bit, so that the result is even. Returns 0 or 1.
//
// Every decision is arithmetic, not a branch: the formatter rounds the digits
// of random values, which round up about as often as not, so a branch would
// be guessed wrong half the time.
inline std::uint64_t TiesToEvenIncrement(std::uint64_t kept, std::uint64_t below) {
    constexpr std::uint64_t Half = std::uint64_t{1} << 63;
    return static_cast<std::uint64_t>(below > Half) | (static_cast<std::uint64_t>(below == Half) & (kept & 1));
}

}  // namespace extended
