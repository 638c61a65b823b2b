/*
 * Does exact unsigned arithmetic in place on 32-bit limbs, carrying or borrowing from the lowest
 * limb upwards in 64-bit intermediates. The operations that can leave zero limbs at the top end
 * with Trim, and Compare and BitLength rely on that, since they take the limb count as a measure
 * of size.
 */
#include "tests/support/big_natural.h"

#include <algorithm>
#include <utility>

namespace test_support {

BigNatural::BigNatural(std::uint64_t value) {
    // Zero pushes no limb at all; 0x100000002 becomes the limbs 2, 1.
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
}

void BigNatural::MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
        // This cannot overflow: (2^32 - 1)^2 plus a carry of at most 2^32 - 1 is still below 2^64.
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    // Needed for a factor of 0, which turns every limb into zero.
    Trim();
}

void BigNatural::MultiplyByPowerOfTen(int exponent) {
    // 10^9 is the largest power of ten that fits a 32-bit factor; exponent 20 takes two such
    // steps, then two by 10.
    for (; exponent >= 9; exponent -= 9) MultiplyBy(1000000000U);
    for (; exponent > 0; --exponent) MultiplyBy(10);
}

void BigNatural::ShiftLeft(int bits) {
    if (limbs_.empty() || bits <= 0) return;
    const auto limbShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    std::vector<std::uint32_t> shifted(limbs_.size() + limbShift + 1, 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        // Widening first keeps the bits pushed out of the limb, which go into the next one up.
        // Shifting the single limb 1 by 33 gives 0, 2, 0, trimmed to 0, 2.
        const std::uint64_t moved = std::uint64_t{limbs_[i]} << bitShift;
        shifted[i + limbShift] |= static_cast<std::uint32_t>(moved);
        shifted[i + limbShift + 1] |= static_cast<std::uint32_t>(moved >> 32);
    }
    limbs_ = std::move(shifted);
    Trim();
}

void BigNatural::Add(const BigNatural& other) {
    // The extra top limb takes the last carry, so none is left after the loop.
    limbs_.resize(std::max(limbs_.size(), other.limbs_.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        const std::uint64_t sum = std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
        limbs_[i] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
    }
    Trim();
}

void BigNatural::Subtract(const BigNatural& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        std::int64_t difference = std::int64_t{limbs_[i]} - (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
        borrow = difference < 0 ? 1 : 0;
        // A borrow adds 2^32 back: 0 - 1 stores 0xFFFFFFFF and takes 1 from the next limb.
        if (difference < 0) difference += std::int64_t{1} << 32;
        limbs_[i] = static_cast<std::uint32_t>(difference);
    }
    Trim();
}

std::uint32_t BigNatural::BitLength() const {
    if (limbs_.empty()) return 0;
    // Limbs below the top count in full; limbs 0, 2 give 32 + 2 = 34.
    std::uint32_t bits = 32 * static_cast<std::uint32_t>(limbs_.size() - 1);
    for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++bits;
    return bits;
}

// An index past the top limb reads as a clear bit.
bool BigNatural::Bit(std::uint32_t index) const {
    const std::size_t limb = index / 32;
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1U) != 0;
}

int Compare(const BigNatural& a, const BigNatural& b) {
    // With no zero limbs at the top, the longer number is the larger.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
        if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
}

void BigNatural::Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

}  // namespace test_support
