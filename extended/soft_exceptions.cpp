// The x87's exception rules. Invalid, zero-divide and denormal are found
// before the operation computes: invalid stands alone, zero-divide too (a
// denormal dividend does not add the denormal flag), and an unmasked
// denormal stops the operation, so nothing after it is raised. Overflow,
// underflow and inexact come from rounding the result. A masked overflow
// gives an infinity and is always inexact. Underflow depends on its mask:
// masked, a tiny result raises it only when denormalizing made it inexact,
// and then inexact too; unmasked, every tiny result raises it, and inexact
// only when the result was inexact before denormalizing (the x87 delivers
// that result, scaled, to the fault handler).
#include "extended/soft_parts.h"
#include "platform/faults.h"

namespace extended::soft {
namespace {

bool Masked(std::uint16_t controlWord, std::uint8_t flag) { return (controlWord & flag) != 0; }

}  // namespace

std::uint8_t StatusFlags(std::uint8_t conditions, std::uint16_t controlWord) {
    if ((conditions & ConditionInvalid) != 0) return FlagInvalid;
    if ((conditions & ConditionZeroDivide) != 0) return FlagZeroDivide;
    std::uint8_t flags = conditions & ConditionDenormal;
    if (flags != 0 && !Masked(controlWord, FlagDenormal)) return flags;
    if ((conditions & ConditionOverflow) != 0) {
        flags |= FlagOverflow;
        return flags | (Masked(controlWord, FlagOverflow) ? FlagInexact : conditions & ConditionInexact);
    }
    if ((conditions & ConditionTiny) != 0 && !Masked(controlWord, FlagUnderflow)) {
        const bool inexact = (conditions & ConditionInexactBeforeDenormalizing) != 0;
        return flags | FlagUnderflow | (inexact ? FlagInexact : 0);
    }
    if ((conditions & ConditionTiny) != 0 && (conditions & ConditionInexact) != 0) flags |= FlagUnderflow;
    return flags | (conditions & ConditionInexact);
}

// A store to memory that overflows or underflows with that exception
// unmasked writes nothing, so it reports no inexact result either.
std::uint8_t StoreStatusFlags(std::uint8_t conditions, std::uint16_t controlWord) {
    const std::uint8_t flags = StatusFlags(conditions, controlWord);
    const bool stopped = (flags & (FlagOverflow | FlagUnderflow) & ~controlWord) != 0;
    return stopped ? static_cast<std::uint8_t>(flags & ~FlagInexact) : flags;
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

}  // namespace extended::soft
