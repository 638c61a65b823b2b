// The software multiplication and division with their whole results, for
// the proofs that compare their rounding step with IEEE 754 arithmetic: the
// significand in bits 0 to 63, the sign and exponent in bits 64 to 79, the
// flags in bits 80 to 87. The proofs keep the exact product and quotient as
// calls, known by their algebra only.
#include "extended/soft_arithmetic.cpp"
#include "extended/soft_exceptions.cpp"
#include "extended/soft_operand.cpp"
#include "extended/soft_round.cpp"

namespace {
using Wide = unsigned __int128;

Wide Whole(extended::soft::Outcome outcome) {
    return Wide{outcome.value.significand} | (Wide{outcome.value.signExponent} << 64) | (Wide{outcome.flags} << 80);
}
}  // namespace

extern "C" {
Wide RoundedProduct(std::uint64_t aSignificand, std::uint16_t aSignExponent, std::uint64_t bSignificand,
                    std::uint16_t bSignExponent, std::uint16_t controlWord) {
    return Whole(
        extended::soft::MultiplyUnder({aSignificand, aSignExponent}, {bSignificand, bSignExponent}, controlWord));
}

Wide RoundedQuotient(std::uint64_t aSignificand, std::uint16_t aSignExponent, std::uint64_t bSignificand,
                     std::uint16_t bSignExponent, std::uint16_t controlWord) {
    return Whole(
        extended::soft::DivideUnder({aSignificand, aSignExponent}, {bSignificand, bSignExponent}, controlWord));
}
}
