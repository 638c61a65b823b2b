// The crossing point's parameters on the software operations, under the
// program's default control word: the exception flags that a step raises and
// the word leaves unmasked, ORed over the steps (0: no step would fault).
// The steps are those of the classifier: each parameter is the quotient of
// two cross products rounded to extended and then to a double.
#include "extended/soft_arithmetic.cpp"
#include "runtime/start_program.h"
#include "soft_ieee.cpp"  // the conversions, and the functions the form's wrappers forward to

namespace {
using extended::Extended;
namespace soft = extended::soft;
constexpr std::uint16_t Word = runtime::DefaultFpuControlWord;

struct Unmasked {
    std::uint8_t flags = 0;

    template <typename Outcome>
    auto operator()(Outcome outcome) {
        flags |= outcome.flags & ~Word & soft::AllFlags;
        return outcome.value;
    }
};

extended::Int128 Split(Wide value) {
    return {{static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)}};
}

}  // namespace

extern "C" {
std::uint32_t ParameterFaults(Wide numerator, Wide denominator) {
    Unmasked step;
    const Extended quotient = step(soft::DivideUnder(extended::ExtendedFromInt128(Split(numerator)),
                                                     extended::ExtendedFromInt128(Split(denominator)), Word));
    step(soft::ToDoubleUnder(quotient, Word));
    return step.flags;
}
}
