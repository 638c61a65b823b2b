// The software form's conversions with their whole results (and the
// conversion of a 128-bit integer, whose calls to the form's one-line
// wrappers the proof models by the functions they forward to: Pack, below,
// and FromInt64Under), for the proofs
// that compare them with IEEE 754 arithmetic: an extended result as
// whole_outcome.h lays it out, a double as its bits with the flags in bits
// 64 to 71.
#include <bit>

#include "extended/int128_to_extended.cpp"
#include "extended/soft_convert.cpp"
#include "extended/soft_exceptions.cpp"
#include "extended/soft_operand.cpp"
#include "extended/soft_round.cpp"

#include "whole_outcome.h"

extern "C" {
Wide ExactFromInt64(std::int64_t value) { return Whole(extended::soft::FromInt64Under(value)); }

Wide ExactFromDouble(std::uint64_t bits, std::uint16_t controlWord) {
    return Whole(extended::soft::FromDoubleUnder(std::bit_cast<double>(bits), controlWord));
}

Wide ExactToDouble(std::uint64_t significand, std::uint16_t signExponent, std::uint16_t controlWord) {
    const auto outcome = extended::soft::ToDoubleUnder({significand, signExponent}, controlWord);
    return Wide{std::bit_cast<std::uint64_t>(outcome.value)} | (Wide{outcome.flags} << 64);
}

Wide ExactFromInt128(Wide value) {
    const auto result =
        extended::ExtendedFromInt128({{static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)}});
    return Wide{result.significand} | (Wide{result.signExponent} << 64);
}

Wide ExactPack(bool negative, std::uint32_t biasedExponent, std::uint64_t significand) {
    const auto packed = extended::soft::Pack(negative, biasedExponent, significand);
    return Wide{packed.significand} | (Wide{packed.signExponent} << 64);
}
}
