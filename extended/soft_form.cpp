// The operations of extended.h on the software arithmetic. Each runs under
// the control word that the platform's FPU last loaded; an
// exception that the word leaves unmasked ends the run as the processor's
// fault would, at the statement that called the operation. (On WebAssembly,
// where no return address can be read, at the operation's own check here.)
#include "extended/soft_core.h"
#include "extended/soft_parts.h"
#include "platform/call_site.h"
#include "platform/faults.h"
#include "platform/fpu.h"
#include "platform/platform.h"

namespace extended::inline software_form {
namespace {

// The call instruction itself lies just before the return address; one byte
// back names the calling statement rather than the one after it.
[[noreturn]] void Fault(std::uint32_t faultCode, const void* returnAddress) {
    const auto* call = static_cast<const unsigned char*>(returnAddress);
    platform::RaiseFault(faultCode, platform::CodeLocation(call != nullptr ? call - 1 : nullptr));
}

// Runs `operation(operands..., controlWord)` under the loaded control word
// and raises the fault of any exception the word leaves unmasked. Each
// public operation takes its own return address and passes it in: only
// there is it the address in the caller.
template <typename Operation, typename... Operands>
auto UnderLoadedWord(const void* returnAddress, Operation operation, Operands... operands) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const auto outcome = operation(operands..., controlWord);
    if ((outcome.flags & ~controlWord & soft::AllFlags) != 0) {
        Fault(soft::FaultCodeFor(outcome.flags, controlWord), returnAddress);
    }
    return outcome;
}

}  // namespace

Extended ExtendedFromBits(ExtendedBits bits) {
    return soft::Pack(bits.negative, bits.biasedExponent, bits.significand);
}

Extended ExtendedFromInt64(std::int64_t value) { return soft::FromInt64Under(value).value; }

Extended ExtendedFromDouble(double value) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::FromDoubleUnder, value).value;
}

Extended Multiply(Extended a, Extended b) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::MultiplyUnder, a, b).value;
}

Extended Divide(Extended a, Extended b) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::DivideUnder, a, b).value;
}

Extended Add(Extended a, Extended b) { return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::AddUnder, a, b).value; }

double RoundToDouble(Extended value) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::ToDoubleUnder, value).value;
}

Extended RoundToInteger(Extended value) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::RoundToIntegerUnder, value).value;
}

bool IsLess(Extended a, Extended b) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::CompareOrderedUnder, a, b).ordering == soft::Ordering::Less;
}

bool IsEqual(Extended a, Extended b) {
    return UnderLoadedWord(SEGMENTS_RETURN_ADDRESS(), soft::CompareQuietUnder, a, b).ordering == soft::Ordering::Equal;
}

}  // namespace extended::inline software_form
