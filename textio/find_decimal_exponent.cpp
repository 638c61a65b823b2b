// FindDecimalExponent on the extended operations (the loop is
// FindDecimalExponentWith, format_steps.h), and the estimate each pass takes.
#include "textio/format_real.h"
#include "textio/format_steps.h"

namespace textio {

using extended::BitsOf;
using extended::Extended;
using extended::ExtendedBits;

// floor(e x 19728 / 65536); >> of a negative value rounds towards minus infinity.
std::int32_t EstimateDecimalExponent(std::int32_t binaryExponent) {
    constexpr std::int32_t Log10Of2Times65536 = 19728;
    return (binaryExponent * Log10Of2Times65536) >> 16;
}

ScaledReal FindDecimalExponent(Extended v) { return FindDecimalExponent(v, BitsOf(v)); }

ScaledReal FindDecimalExponent(Extended v, const ExtendedBits& bits) {
    ExtendedSteps steps;
    const Scaled<ExtendedSteps> found = FindDecimalExponentWith(steps, v, bits);
    return {found.scaled, found.exponent};
}

}  // namespace textio
