// ScaleByPowerOfTen on the extended operations; the steps are ScaleWith
// (format_steps.h).
#include "textio/format_real.h"
#include "textio/format_steps.h"

namespace textio {

extended::Extended ScaleByPowerOfTen(extended::Extended v, std::int32_t s) {
    ExtendedSteps steps;
    return ScaleWith(steps, v, s);
}

}  // namespace textio
