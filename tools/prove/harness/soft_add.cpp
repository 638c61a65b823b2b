// AddUnder for every pair of operand bit patterns and every control word.
#include "extended/soft_arithmetic.cpp"
#include "extended/soft_exceptions.cpp"
#include "extended/soft_operand.cpp"
#include "extended/soft_round.cpp"

extern "C" std::uint64_t ProveAdd(std::uint64_t aSignificand, std::uint16_t aSignExponent, std::uint64_t bSignificand,
                                  std::uint16_t bSignExponent, std::uint16_t controlWord) {
    const auto outcome =
        extended::soft::AddUnder({aSignificand, aSignExponent}, {bSignificand, bSignExponent}, controlWord);
    return outcome.value.significand ^ outcome.value.signExponent ^ outcome.flags;
}
