// ScaleByPowerOfTen: at most three table steps, low, mid, high, each rounded
// to extended on its own. Their order and separate roundings are part of the
// formatter's digits.
#include "textio/format_real.h"

namespace textio {

using extended::Divide;
using extended::Extended;
using extended::ExtendedBits;
using extended::ExtendedFromBits;
using extended::Multiply;

namespace {

Extended Step(Extended v, const ExtendedBits& power, bool multiply) {
    const Extended factor = ExtendedFromBits(power);
    return multiply ? Multiply(v, factor) : Divide(v, factor);
}

}  // namespace

Extended ScaleByPowerOfTen(Extended v, std::int32_t s) {
    if (s == 0) return v;
    const bool multiply = s > 0;
    const std::int32_t m = multiply ? s : -s;
    v = Step(v, PowersOfTenLow[m % 32], multiply);  // 10^0 for a multiple of 32: exact
    const std::int32_t mid = (m / 32) % 16;
    if (mid != 0) v = Step(v, PowersOfTenMid[mid - 1], multiply);
    const std::int32_t high = m / 512;
    if (high != 0) v = Step(v, PowersOfTenHigh[high - 1], multiply);
    return v;
}

}  // namespace textio
