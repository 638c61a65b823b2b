// The pieces the software extended operations share: operands taken apart
// into their class and value, the rounding of an exact (or sticky) result
// to a format, and the exception rules that turn what an operation found
// into the flags the x87 raises.
#pragma once

#include <cstdint>

#include "extended/constants.h"
#include "extended/soft_core.h"
#include "extended/uint128.h"

namespace extended::soft {

// Unsupported covers the encodings that the x87 refuses as operands (an
// exponent field that is not 0 with a clear integer bit: unnormals, pseudo-
// infinities and pseudo-NaNs); they raise invalid like a signaling NaN.
enum class Kind : std::uint8_t { Zero, Finite, Infinity, QuietNaN, SignalingNaN, Unsupported };

struct Operand {
    Kind kind;
    bool negative;
    bool denormal;              // exponent field 0 and not zero (pseudo-denormals included)
    std::int32_t exponent;      // Finite: value = significand x 2^(exponent - 63)
    std::uint64_t significand;  // Finite: normalized, bit 63 set; otherwise as encoded
};

Operand Unpack(Extended value);
Extended Pack(bool negative, std::uint32_t biasedExponent, std::uint64_t significand);

inline Extended Zero(bool negative) { return Pack(negative, 0, 0); }
inline Extended Infinity(bool negative) { return Pack(negative, SpecialExponent, IntegerBit); }
// The "real indefinite": the NaN of an invalid operation without a NaN operand.
inline Extended DefaultNaN() { return Pack(true, SpecialExponent, IntegerBit | QuietBit); }

inline bool IsNaN(const Operand& x) { return x.kind == Kind::QuietNaN || x.kind == Kind::SignalingNaN; }
inline bool RaisesInvalid(const Operand& x) { return x.kind == Kind::SignalingNaN || x.kind == Kind::Unsupported; }

// What an operation found, in the bit positions of the flags it can lead
// to; ConditionTiny sits where underflow does, but the underflow flag also
// depends on the mask (see StatusFlags).
inline constexpr std::uint8_t ConditionInvalid = FlagInvalid;
inline constexpr std::uint8_t ConditionDenormal = FlagDenormal;
inline constexpr std::uint8_t ConditionZeroDivide = FlagZeroDivide;
inline constexpr std::uint8_t ConditionOverflow = FlagOverflow;
inline constexpr std::uint8_t ConditionTiny = FlagUnderflow;
inline constexpr std::uint8_t ConditionInexact = FlagInexact;
// A tiny result that rounding to the full precision, before denormalizing,
// already made inexact: what an unmasked underflow reports as inexact.
inline constexpr std::uint8_t ConditionInexactBeforeDenormalizing = 0x40;

inline std::uint8_t DenormalCondition(const Operand& x) { return x.denormal ? ConditionDenormal : 0; }

// The flags the x87 raises for `conditions` under `controlWord`.
std::uint8_t StatusFlags(std::uint8_t conditions, std::uint16_t controlWord);
// The same for a store to a narrower format in memory.
std::uint8_t StoreStatusFlags(std::uint8_t conditions, std::uint16_t controlWord);

// The result of an operation with a NaN or unsupported operand.
Outcome NaNOperandOutcome(const Operand& a, const Operand& b, std::uint16_t controlWord);
Outcome NaNOperandOutcome(const Operand& a, std::uint16_t controlWord);

// A binary format: significand bits with the integer bit, and the exponent
// range of its normal numbers.
struct Format {
    std::uint32_t precision;
    std::int32_t minExponent;
    std::int32_t maxExponent;
};
inline constexpr Format ExtendedFormat{64, -16382, 16383};
inline constexpr Format DoubleFormat{53, -1022, 1023};

// A non-zero result before rounding: value = significand x 2^(exponent - 127)
// with bit 127 of the significand set. Bits far below the rounding position
// may be a sticky summary (a 1 standing for any non-zero tail).
struct Unrounded {
    bool negative;
    std::int32_t exponent;
    Uint128 significand;
};

// `significand` holds `precision` bits, right-aligned; with its top bit set
// the value is significand x 2^(exponent - precision + 1), a normal number;
// with it clear, exponent is minExponent and the value is denormal or zero.
// On ConditionOverflow the fields have no meaning.
struct Rounded {
    std::int32_t exponent;
    std::uint64_t significand;
    std::uint8_t conditions;
};

Rounded RoundToFormat(const Unrounded& value, const Format& format);

// Rounds to the extended format and packs the result with its flags;
// `conditions` adds what the operation found before rounding.
Outcome RoundedOutcome(const Unrounded& value, std::uint8_t conditions, std::uint16_t controlWord);

}  // namespace extended::soft
