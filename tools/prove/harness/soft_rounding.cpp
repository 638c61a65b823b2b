// The software multiplication and division with their whole results (laid
// out as whole_outcome.h says), for the proofs that compare their rounding
// step with IEEE 754 arithmetic. The proofs keep the exact product and
// quotient as calls, known by their algebra only.
#include "extended/soft_arithmetic.cpp"
#include "extended/soft_exceptions.cpp"
#include "extended/soft_operand.cpp"
#include "extended/soft_round.cpp"

#include "whole_outcome.h"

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
