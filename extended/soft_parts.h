// The pieces the software extended operations share: operands taken apart
// into their class and value, the rounding of an exact (or sticky) result
// to a format, and the exception rules that turn what an operation found
// into the flags the x87 raises.
#pragma once

#include <cstdint>

#include "extended/constants.h"
#include "extended/round_and_pack.h"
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
// depends on the mask (see StatusFlags). Rounding's own conditions are
// those of round_and_pack.h.
inline constexpr std::uint8_t ConditionInvalid = FlagInvalid;
inline constexpr std::uint8_t ConditionDenormal = FlagDenormal;
inline constexpr std::uint8_t ConditionZeroDivide = FlagZeroDivide;
static_assert(ConditionOverflow == FlagOverflow && ConditionTiny == FlagUnderflow && ConditionInexact == FlagInexact);
static_assert((ConditionInexactBeforeDenormalizing & AllFlags) == 0);

inline std::uint8_t DenormalCondition(const Operand& x) { return x.denormal ? ConditionDenormal : 0; }

// The flags the x87 raises for `conditions` under `controlWord`.
std::uint8_t StatusFlags(std::uint8_t conditions, std::uint16_t controlWord);
// The same for a store to a narrower format in memory.
std::uint8_t StoreStatusFlags(std::uint8_t conditions, std::uint16_t controlWord);

// The result of an operation with a NaN or unsupported operand.
Outcome NaNOperandOutcome(const Operand& a, const Operand& b, std::uint16_t controlWord);
Outcome NaNOperandOutcome(const Operand& a, std::uint16_t controlWord);

// Rounds to the extended format and packs the result with its flags;
// `conditions` adds what the operation found before rounding.
Outcome RoundedOutcome(const Unrounded& value, std::uint8_t conditions, std::uint16_t controlWord);

}  // namespace extended::soft
