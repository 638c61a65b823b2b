// The text that FormatReal(x, 0, 3) must give for a float32 x widened to
// extended, computed in exact integer arithmetic without the formatter's code
// or the extended arithmetic: every value is an integer times a power of two,
// each of the formatter's steps (the division by the power of ten of each
// scaling pass, the product with 10^17, the rounding to an integer) is done
// exactly and then rounded to 64 significant bits, nearest, ties to even, and
// the digits are rounded half up at the third decimal. Fast enough to follow
// all 2^32 bit patterns; the MPFR reference vouches for it on samples.
#pragma once

#include <cstdint>

namespace exhaustive {

// Room for the longest text of a float32: "-", 37 integer digits, ".", 3 decimals.
struct ReferenceText {
    std::uint32_t length;
    char text[48];
};

// For the bits of a finite float32 (exponent field below 255).
void ThreeDecimalsOfFloat32(std::uint32_t bits, ReferenceText& out);

}  // namespace exhaustive
