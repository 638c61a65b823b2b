// One extended operation under the control word that start-up sets, on the
// real machine ("default") or on one whose configuration value is the given
// mask: "2/3", "1/0", "0/0", "overflow" or "underflow". Prints what the
// result is when no fault ends the run.
#include <string_view>

#include "extended/extended.h"
#include "runtime/run_error.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"
#include "textio/writer.h"

namespace {

using extended::Extended;

using extended::IntegerBit;

// An operation name that matches none of the tests, a misspelt one included, falls through to the
// underflow case.
Extended Compute(const char* operation) {
    const auto integer = [](std::int64_t value) { return extended::ExtendedFromInt64(value); };
    if (test_support::ArgumentIs(operation, "2/3")) return extended::Divide(integer(2), integer(3));
    if (test_support::ArgumentIs(operation, "1/0")) return extended::Divide(integer(1), integer(0));
    if (test_support::ArgumentIs(operation, "0/0")) return extended::Divide(integer(0), integer(0));
    if (test_support::ArgumentIs(operation, "overflow")) {
        // Every significand bit is set under the highest finite exponent field, so this is the
        // largest finite value and its square is out of range.
        const Extended largest = extended::ExtendedFromBits({false, 0x7FFE, ~std::uint64_t{0}});
        return extended::Multiply(largest, largest);
    }
    // This is 2^-16382; its square, 2^-32764, lies far below even the smallest denormal, 2^-16445.
    const Extended smallestNormal = extended::ExtendedFromBits({false, 1, IntegerBit});
    return extended::Multiply(smallestNormal, smallestNormal);
}

// The sign is not looked at, so a negative infinity also reads "infinity".
std::string_view Describe(Extended value) {
    using namespace std::string_view_literals;
    const extended::ExtendedBits bits = extended::BitsOf(value);
    // Under the special exponent only a lone integer bit means infinity; any other significand
    // counts as a nan.
    if (bits.biasedExponent == extended::SpecialExponent) {
        return bits.significand == IntegerBit ? "infinity"sv : "nan"sv;
    }
    // Both fields must be zero: a denormal has exponent field 0 too, but a nonzero significand,
    // and reads as "finite".
    if (bits.biasedExponent == 0 && bits.significand == 0) return "zero"sv;
    return "finite"sv;
}

}  // namespace

int main(int argc, char** argv) {
    const char* mask = argc > 1 ? argv[1] : "default";
    if (test_support::ArgumentIs(mask, "default")) {
        scenario::Start();
    } else {
        scenario::StartWithFpuMaskValue(test_support::NumberIn(mask));
    }
    // This must come after the start above, which sets the control word that decides whether an
    // exception faults or yields a result.
    const Extended result = Compute(argc > 2 ? argv[2] : "2/3");
    const std::string_view text = Describe(result);
    textio::WriteLineEnd(
        textio::WriteString(textio::StandardOutput, text.data(), static_cast<std::int32_t>(text.size()), 0));
    runtime::CheckIo();
    runtime::EndProgram();
}
