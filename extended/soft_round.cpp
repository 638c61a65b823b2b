// The software operations' rounded results: the one round-and-pack of
// round_and_pack.h, and the flags its findings raise under the control word.
#include "extended/round_and_pack.h"
#include "extended/soft_parts.h"

namespace extended::soft {

Outcome RoundedOutcome(const Unrounded& value, std::uint8_t conditions, std::uint16_t controlWord) {
    const Packed packed = RoundAndPack(value);
    const std::uint8_t flags = StatusFlags(conditions | packed.conditions, controlWord);
    return {Pack(packed.bits.negative, packed.bits.biasedExponent, packed.bits.significand), flags};
}

}  // namespace extended::soft
