// The 128-bit helpers, each on whole 128-bit values: the harness only
// splits and joins the halves.
#include "extended/int128.h"

namespace {
using extended::Int128;
using extended::Uint128;
using Wide = unsigned __int128;

// The high half comes first in the braces, and the narrowing cast keeps only the low 64 bits: 2^64
// + 5 becomes {1, 5}.
Uint128 Split(Wide value) { return {static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value)}; }
// Undoes Split. The cast must come before the shift, since shifting a 64-bit value by 64 is
// undefined.
Wide Joined(Uint128 value) { return (static_cast<Wide>(value.high) << 64) | value.low; }
}  // namespace

extern "C" {
Wide ProveAdd128(Wide a, Wide b) { return Joined(extended::Add128(Split(a), Split(b))); }
Wide ProveSubtractModular(Wide a, Wide b) { return Joined(extended::SubtractModular(Split(a), Split(b))); }
Wide ProveSubtract128(Wide a, Wide b) { return Joined(extended::Subtract128(Split(a), Split(b))); }
// The inner braces wrap the same bit pattern as a signed operand and .bits takes the pattern back,
// so the harness itself converts no sign.
Wide ProveSubtractSigned128(Wide a, Wide b) { return Joined(extended::SubtractSigned128({Split(a)}, {Split(b)}).bits); }
Wide ProveNegate128(Wide a) { return Joined(extended::Negate128({Split(a)}).bits); }
// No .bits here, because the magnitude is unsigned: 2^127 would not fit a signed 128-bit value.
Wide ProveMagnitude128(Wide a) { return Joined(extended::Magnitude128({Split(a)})); }
bool ProveIsBelow128(Wide a, Wide b) { return extended::IsBelow128(Split(a), Split(b)); }
bool ProveIsNegative128(Wide a) { return extended::IsNegative128({Split(a)}); }
int ProveSign128(Wide a) { return extended::Sign128({Split(a)}); }
int ProveCompareSigned128(Wide a, Wide b) { return extended::CompareSigned128({Split(a)}, {Split(b)}); }
int ProveLeadingZeros128(Wide a) { return extended::LeadingZeros128(Split(a)); }
// The count is passed on as given; no range is enforced here.
Wide ProveShiftLeft(Wide a, std::uint32_t count) { return Joined(extended::ShiftLeft(Split(a), count)); }
Wide ProveShiftRightSticky(Wide a, std::uint32_t count) { return Joined(extended::ShiftRightSticky(Split(a), count)); }
}
