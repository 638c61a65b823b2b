// FindDecimalExponent on the extended operations (the loop is
// FindDecimalExponentWith, format_steps.h).
#include "textio/format_real.h"
#include "textio/format_steps.h"

namespace textio {

using extended::BitsOf;
using extended::Extended;
using extended::ExtendedBits;

ScaledReal FindDecimalExponent(Extended v) { return FindDecimalExponent(v, BitsOf(v)); }

ScaledReal FindDecimalExponent(Extended v, const ExtendedBits& bits) {
    ExtendedSteps steps;
    const Scaled<ExtendedSteps> found = FindDecimalExponentWith(steps, v, bits);
    return {found.scaled, found.exponent};
}

}  // namespace textio
