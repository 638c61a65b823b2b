// Comparisons, which only the tests use (see IsLess in extended.h). Both
// zeros are equal; a denormal compares by its value and raises the denormal
// flag. Any NaN makes the pair unordered: the ordered comparison (less
// than) then raises invalid, the quiet one (equality) only for a signaling
// NaN. Unsupported encodings raise invalid in both.
#include "extended/soft_parts.h"

namespace extended::soft {
namespace {

// -1, 0 or 1 as |a| is below, equal to or above |b|; zeros and infinities included.
int CompareMagnitudes(const Operand& a, const Operand& b) {
    const auto rank = [](const Operand& x) { return x.kind == Kind::Zero ? 0 : x.kind == Kind::Finite ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
    if (a.kind != Kind::Finite) return 0;
    if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
    if (a.significand != b.significand) return a.significand < b.significand ? -1 : 1;
    return 0;
}

Ordering Order(const Operand& a, const Operand& b) {
    const int magnitude = CompareMagnitudes(a, b);
    if (magnitude == 0 && a.kind == Kind::Zero) return Ordering::Equal;
    if (a.negative != b.negative) return a.negative ? Ordering::Less : Ordering::Greater;
    if (magnitude == 0) return Ordering::Equal;
    return (magnitude < 0) != a.negative ? Ordering::Less : Ordering::Greater;
}

CompareOutcome Compare(Extended a, Extended b, bool quietNaNsSignal, std::uint16_t controlWord) {
    const Operand x = Unpack(a), y = Unpack(b);
    if (RaisesInvalid(x) || RaisesInvalid(y)) return {Ordering::Unordered, StatusFlags(ConditionInvalid, controlWord)};
    if (IsNaN(x) || IsNaN(y)) {
        return {Ordering::Unordered, StatusFlags(quietNaNsSignal ? ConditionInvalid : 0, controlWord)};
    }
    return {Order(x, y), StatusFlags(DenormalCondition(x) | DenormalCondition(y), controlWord)};
}

}  // namespace

CompareOutcome CompareOrderedUnder(Extended a, Extended b, std::uint16_t controlWord) {
    return Compare(a, b, true, controlWord);
}

CompareOutcome CompareQuietUnder(Extended a, Extended b, std::uint16_t controlWord) {
    return Compare(a, b, false, controlWord);
}

}  // namespace extended::soft
