// The native form of Extended: the x87 `long double` of the compiler, used
// where it is the 80-bit format with a 64-bit significand. Extended and its
// operations live in the inline namespace x87_form, so that their symbols
// differ from the software form's and the two forms can link side by side
// (the benchmark of the two forms does).
#pragma once

#include <limits>

namespace extended {

static_assert(std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384,
              "this compiler's long double is not the 80-bit extended format: "
              "build with the software form (SEGMENTS_SOFT_EXTENDED)");

inline namespace x87_form {

struct Extended {
    long double value;
};

// The ten value bytes of an x87 long double: 8 bytes of significand, then
// the sign and exponent in 2 bytes (little-endian).
inline constexpr unsigned SignExponentOffset = 8;

}  // namespace x87_form

}  // namespace extended
