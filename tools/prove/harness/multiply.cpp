// The 128-bit products on their own: the signed product the classifier
// calls and the unsigned full product under it, each as one 128-bit value.
#include "extended/int128.h"

namespace {
unsigned __int128 Joined(extended::Uint128 value) {
    return (static_cast<unsigned __int128>(value.high) << 64) | value.low;
}
}  // namespace

extern "C" unsigned __int128 ProveMultiplySigned64(std::int64_t a, std::int64_t b) {
    return Joined(extended::MultiplySigned64(a, b).bits);
}

extern "C" unsigned __int128 ProveMultiplyFull(std::uint64_t a, std::uint64_t b) {
    return Joined(extended::wide::MultiplyFull(a, b));
}
