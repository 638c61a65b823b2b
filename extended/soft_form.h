// The software form of Extended: the ten bytes of the 80-bit format kept as
// their two fields, and every operation computed from the rounding rules in
// integer arithmetic, so that every CPU gives the bits the x87 gives.
// Extended and its operations live in the inline namespace software_form,
// apart from the x87 form's (see native_form.h).
#pragma once

#include <cstdint>

namespace extended {

inline namespace software_form {

struct Extended {
    std::uint64_t significand;   // bit 63 is the explicit integer bit
    std::uint16_t signExponent;  // bit 15 the sign, bits 0 to 14 the biased exponent
};

}  // namespace software_form

}  // namespace extended
