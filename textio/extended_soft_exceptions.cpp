// The unit's exception rules. Invalid, zero-divide and denormal are found
// before the operation computes; unmasked, invalid and denormal stop it, so
// nothing after them is raised. Overflow, underflow and inexact come from
// rounding the result. A masked overflow gives an infinity and is always
// inexact. Underflow depends on its mask: unmasked, every tiny result
// raises it; masked, only a tiny result that denormalizing made inexact.
#include "platform/faults.h"
#include "textio/extended_soft_parts.h"

namespace textio::soft {
namespace {

bool Masked(std::uint16_t controlWord, std::uint8_t flag) { return (controlWord & flag) != 0; }

}  // namespace

std::uint8_t StatusFlags(std::uint8_t conditions, std::uint16_t controlWord) {
    if ((conditions & ConditionInvalid) != 0) return FlagInvalid;
    std::uint8_t flags = conditions & ConditionDenormal;
    if (flags != 0 && !Masked(controlWord, FlagDenormal)) return flags;
    if ((conditions & ConditionZeroDivide) != 0) return flags | FlagZeroDivide;
    if ((conditions & ConditionOverflow) != 0) {
        flags |= FlagOverflow;
        return flags | (Masked(controlWord, FlagOverflow) ? FlagInexact : conditions & ConditionInexact);
    }
    if ((conditions & ConditionTiny) != 0 &&
        (!Masked(controlWord, FlagUnderflow) || (conditions & ConditionInexact) != 0))
        flags |= FlagUnderflow;
    return flags | (conditions & ConditionInexact);
}

std::uint32_t FaultCodeFor(std::uint8_t flags, std::uint16_t controlWord) {
    const unsigned unmasked = flags & ~controlWord & AllFlags;
    if (unmasked == 0) return 0;
    if ((unmasked & FlagInvalid) != 0) return platform::FaultFloatInvalidOperation;
    if ((unmasked & FlagZeroDivide) != 0) return platform::FaultFloatDivideByZero;
    if ((unmasked & FlagDenormal) != 0) return platform::FaultFloatDenormalOperand;
    if ((unmasked & FlagOverflow) != 0) return platform::FaultFloatOverflow;
    if ((unmasked & FlagUnderflow) != 0) return platform::FaultFloatUnderflow;
    return platform::FaultFloatInexactResult;
}

}  // namespace textio::soft
