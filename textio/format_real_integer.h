// FormatReal's extended steps done in integer arithmetic, for the values the
// program formats most: finite normal magnitudes in the fixed form that
// scale by at most the table's first 32 powers per pass. Under a control word
// that rounds to nearest with a 64-bit significand and masks the precision
// exception, each step gives exactly the bits the extended operation gives,
// and none can raise an unmasked exception (no operand is denormal, no
// result overflows or underflows), so the FPU need not run them. Moving
// values between the FPU and memory costs more than the operations.
#pragma once

#include <cstdint>

#include "textio/format_real.h"

namespace textio {

// A positive normal extended value: significand x 2^(exponent - 63), bit 63
// of the significand set. Both fields are 64 bits wide, with no padding, so
// that the record passes between the steps without partial reads.
struct Magnitude {
    std::uint64_t significand;
    std::int64_t exponent;
};

// Whether this build has the 128-bit integers the steps need, and the loaded
// control word rounds as they do and masks the precision exception.
bool IntegerStepsMatchTheFpu();

// The steps, each rounded once to nearest, ties to even, to 64 bits.
// Both need the 128-bit integers; callers ask IntegerStepsMatchTheFpu first.
Magnitude MultiplyMagnitudes(Magnitude a, Magnitude b);
Magnitude DivideMagnitudes(Magnitude a, Magnitude b);

// To the nearest integer, ties to even; the value must be below 2^64.
std::uint64_t RoundMagnitudeToInteger(Magnitude v);

// FindDecimalExponent for a magnitude of 1 or more when every pass divides by
// one of 10^1 to 10^31; false when a pass would need more.
struct ScaledMagnitude {
    Magnitude scaled;
    std::int32_t exponent;
};
bool FindDecimalExponentWithIntegers(Magnitude v, ScaledMagnitude& out);

// round(v x 10^17) as GenerateDigits computes it, for v below 16.
std::uint64_t EighteenDigitsWithIntegers(Magnitude v);

}  // namespace textio
