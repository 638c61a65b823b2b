// Extended: the 80-bit extended real in which the classifier and the formatter
// compute (sign bit, 15-bit exponent biased by 16383, 64-bit significand with
// an explicit integer bit). Every operation rounds once, to nearest with ties
// to even, to a 64-bit significand, under the loaded floating-point control
// word, so that its results are bit for bit those of the x87.
#pragma once

#include <cstdint>
#include <cstring>

#include "extended/constants.h"
#include "extended/int128.h"

// The build chooses the form: SEGMENTS_SOFT_EXTENDED selects the software
// arithmetic, which gives the same bits on every CPU.
#if defined(SEGMENTS_SOFT_EXTENDED)
#include "extended/soft_form.h"
#else
#include "extended/native_form.h"
#endif

namespace extended {

// The fields of an extended value, exactly as they are encoded.
struct ExtendedBits {
    bool negative;
    std::uint16_t biasedExponent;  // 0 to SpecialExponent, which marks an infinity or a NaN
    std::uint64_t significand;     // bit 63 is the explicit integer bit
};

// The operations belong to the form's inline namespace, beside its Extended.
#if defined(SEGMENTS_SOFT_EXTENDED)
inline namespace software_form {
#else
inline namespace x87_form {
#endif

Extended ExtendedFromBits(ExtendedBits bits);
// Inline, below: the formatter reads the fields of every value it converts,
// and a call costs more than the read.
inline ExtendedBits BitsOf(Extended value);

// Exact conversions.
Extended ExtendedFromInt64(std::int64_t value);
Extended ExtendedFromDouble(double value);

// The nearest extended value, ties to even; exact when the magnitude fits
// 64 bits. The same in both forms, as it only builds the fields.
Extended ExtendedFromInt128(Int128 value);

// One rounding each.
Extended Multiply(Extended a, Extended b);
Extended Divide(Extended a, Extended b);
Extended Add(Extended a, Extended b);

// To the nearest double, ties to even, with double subnormals.
double RoundToDouble(Extended value);

// To the nearest integer, ties to even, still as an extended value.
Extended RoundToInteger(Extended value);

// The integer value of an extended value that holds an integer from 0 to
// 2^64 - 1; the same in both forms, as it only reads the fields.
std::uint64_t IntegerToUint64(Extended integral);

// Ordered comparisons; false when either side is a NaN. The program itself
// never compares extended values: the tests do, to check results by value
// and, on the x87, as the next instruction, at which a pending exception is
// reported. Both forms keep them, so that the tests run on either.
bool IsLess(Extended a, Extended b);
bool IsEqual(Extended a, Extended b);

#if defined(SEGMENTS_SOFT_EXTENDED)
inline ExtendedBits BitsOf(Extended value) {
    return {(value.signExponent & SignMask) != 0, static_cast<std::uint16_t>(value.signExponent & ExponentMask),
            value.significand};
}
#else
inline ExtendedBits BitsOf(Extended value) {
    // Read straight from the record's bytes: a copy through a byte array
    // makes the compiler load the value onto the x87 and store it again,
    // and reading back that 80-bit store stalls many times longer than the
    // rest of the conversion takes.
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, &value, 8);
    std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&value) + SignExponentOffset, 2);
    return {(signExponent & SignMask) != 0, static_cast<std::uint16_t>(signExponent & ExponentMask), significand};
}
#endif

}  // inline namespace of the form

}  // namespace extended
