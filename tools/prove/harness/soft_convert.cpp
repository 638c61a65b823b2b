// The software form's conversions, its packing of fields and its choice of
// fault, for every argument bit pattern and every control word.
#include <bit>

#include "extended/soft_convert.cpp"
#include "extended/soft_exceptions.cpp"
#include "extended/soft_operand.cpp"
#include "extended/soft_round.cpp"

namespace {
// XOR brings both fields and the flags into one word, so a change in any single one changes the
// result. Significand 0x8000000000000000 with signExponent 0x3FFF and no flags gives
// 0x8000000000003FFF.
std::uint64_t Folded(extended::soft::Outcome outcome) {
    return outcome.value.significand ^ outcome.value.signExponent ^ outcome.flags;
}
}  // namespace

extern "C" {
// Takes no control word: a 64-bit significand holds every int64 magnitude exactly, even 2^63, so
// nothing is rounded.
std::uint64_t ProveFromInt64(std::int64_t value) { return Folded(extended::soft::FromInt64Under(value)); }

// The double arrives as its bits, so NaN payloads and the sign of zero are kept.
std::uint64_t ProveFromDouble(std::uint64_t bits, std::uint16_t controlWord) {
    return Folded(extended::soft::FromDoubleUnder(std::bit_cast<double>(bits), controlWord));
}

// The value is a double here, so Folded does not fit; its bits are taken before the XOR.
std::uint64_t ProveToDouble(std::uint64_t significand, std::uint16_t signExponent, std::uint16_t controlWord) {
    const auto outcome = extended::soft::ToDoubleUnder({significand, signExponent}, controlWord);
    return std::bit_cast<std::uint64_t>(outcome.value) ^ outcome.flags;
}

std::uint64_t ProvePack(bool negative, std::uint32_t biasedExponent, std::uint64_t significand) {
    const auto packed = extended::soft::Pack(negative, biasedExponent, significand);
    return packed.significand ^ packed.signExponent;
}

std::uint32_t ProveFaultCode(std::uint8_t flags, std::uint16_t controlWord) {
    return extended::soft::FaultCodeFor(flags, controlWord);
}
}
