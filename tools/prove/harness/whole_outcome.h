// A software operation's outcome as one integer, for the proofs that
// compare whole results: the significand in bits 0 to 63, the sign and
// exponent in bits 64 to 79, the flags in bits 80 to 87.
#pragma once

#include "extended/soft_core.h"

namespace {
using Wide = unsigned __int128;

Wide Whole(extended::soft::Outcome outcome) {
    return Wide{outcome.value.significand} | (Wide{outcome.value.signExponent} << 64) | (Wide{outcome.flags} << 80);
}
}  // namespace
