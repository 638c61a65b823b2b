// The native form of Extended: the x87 `long double` of the compiler, used
// where it is the 80-bit format with a 64-bit significand.
#pragma once

#include <limits>

namespace textio {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "this compiler's long double is not the 80-bit extended format: "
              "build with the software form (SEGMENTS_SOFT_EXTENDED)");

struct Extended {
    long double value;
};

}  // namespace textio
