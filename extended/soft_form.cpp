// The operations of extended.h on the software arithmetic. Each runs under
// the control word that the platform's floating-point unit last loaded; an
// exception that the word leaves unmasked ends the run as the processor's
// fault would, at the statement that called the operation.
#include "platform/faults.h"
#include "platform/fpu.h"
#include "platform/platform.h"
#include "extended/soft_core.h"
#include "extended/soft_parts.h"

// The return address of the running function: the caller's next instruction.
#if defined(__GNUC__)
#define SEGMENTS_RETURN_ADDRESS() __builtin_return_address(0)
#else
#define SEGMENTS_RETURN_ADDRESS() nullptr
#endif

namespace extended::inline software_form {
namespace {

// The call instruction itself lies just before the return address; one byte
// back names the calling statement rather than the one after it.
[[noreturn]] void Fault(std::uint32_t faultCode, const void* returnAddress) {
    const auto* call = static_cast<const unsigned char*>(returnAddress);
    platform::RaiseFault(faultCode, platform::CodeLocation(call != nullptr ? call - 1 : nullptr));
}

void Deliver(std::uint8_t flags, std::uint16_t controlWord, const void* returnAddress) {
    if ((flags & ~controlWord & soft::AllFlags) != 0) Fault(soft::FaultCodeFor(flags, controlWord), returnAddress);
}

}  // namespace

Extended ExtendedFromBits(ExtendedBits bits) {
    return soft::Pack(bits.negative, bits.biasedExponent, bits.significand);
}

ExtendedBits BitsOf(Extended value) {
    return {(value.signExponent & SignMask) != 0, static_cast<std::uint16_t>(value.signExponent & ExponentMask),
            value.significand};
}

Extended ExtendedFromInt64(std::int64_t value) { return soft::FromInt64Under(value).value; }

Extended ExtendedFromDouble(double value) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::Outcome outcome = soft::FromDoubleUnder(value, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.value;
}

Extended Multiply(Extended a, Extended b) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::Outcome outcome = soft::MultiplyUnder(a, b, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.value;
}

Extended Divide(Extended a, Extended b) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::Outcome outcome = soft::DivideUnder(a, b, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.value;
}

Extended Add(Extended a, Extended b) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::Outcome outcome = soft::AddUnder(a, b, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.value;
}

double RoundToDouble(Extended value) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::DoubleOutcome outcome = soft::ToDoubleUnder(value, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.value;
}

Extended RoundToInteger(Extended value) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::Outcome outcome = soft::RoundToIntegerUnder(value, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.value;
}

bool IsLess(Extended a, Extended b) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::CompareOutcome outcome = soft::CompareOrderedUnder(a, b, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.ordering == soft::Ordering::Less;
}

bool IsEqual(Extended a, Extended b) {
    const std::uint16_t controlWord = platform::LoadedFpuControlWord();
    const soft::CompareOutcome outcome = soft::CompareQuietUnder(a, b, controlWord);
    Deliver(outcome.flags, controlWord, SEGMENTS_RETURN_ADDRESS());
    return outcome.ordering == soft::Ordering::Equal;
}

}  // namespace extended::inline software_form
