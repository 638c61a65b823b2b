// One extended operation under the control word that start-up sets, on the
// real machine ("default") or on one whose configuration value is the given
// mask: "2/3", "1/0", "0/0", "overflow" or "underflow". Prints what the
// result is when no fault ends the run.
#include <cstdlib>
#include <cstring>

#include "extended/extended.h"
#include "runtime/run_error.h"
#include "tests/programs/scenario.h"
#include "textio/writer.h"

namespace {

using extended::Extended;

using extended::IntegerBit;

Extended Compute(const char* operation) {
    const auto integer = [](std::int64_t value) { return extended::ExtendedFromInt64(value); };
    if (std::strcmp(operation, "2/3") == 0) return extended::Divide(integer(2), integer(3));
    if (std::strcmp(operation, "1/0") == 0) return extended::Divide(integer(1), integer(0));
    if (std::strcmp(operation, "0/0") == 0) return extended::Divide(integer(0), integer(0));
    if (std::strcmp(operation, "overflow") == 0) {
        const Extended largest = extended::ExtendedFromBits({false, 0x7FFE, ~std::uint64_t{0}});
        return extended::Multiply(largest, largest);
    }
    const Extended smallestNormal = extended::ExtendedFromBits({false, 1, IntegerBit});
    return extended::Multiply(smallestNormal, smallestNormal);
}

const char* Describe(Extended value) {
    const extended::ExtendedBits bits = extended::BitsOf(value);
    if (bits.biasedExponent == extended::SpecialExponent) return bits.significand == IntegerBit ? "infinity" : "nan";
    if (bits.biasedExponent == 0 && bits.significand == 0) return "zero";
    return "finite";
}

}  // namespace

int main(int argc, char** argv) {
    const char* mask = argc > 1 ? argv[1] : "default";
    if (std::strcmp(mask, "default") == 0) {
        scenario::Start();
    } else {
        scenario::StartWithFpuMaskValue(static_cast<std::uint32_t>(std::strtoul(mask, nullptr, 0)));
    }
    const Extended result = Compute(argc > 2 ? argv[2] : "2/3");
    const char* text = Describe(result);
    textio::WriteLineEnd(
        textio::WriteString(textio::StandardOutput, text, static_cast<std::int32_t>(std::strlen(text)), 0));
    runtime::CheckIo();
    runtime::EndProgram();
}
