// A non-negative integer of any size, for tests that check binary values
// against exact decimal or binary arithmetic: powers of ten, decimal texts
// read digit by digit, numbers brought to a common scale.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

class BigNatural {
public:
    BigNatural() = default;
    explicit BigNatural(std::uint64_t value);

    void MultiplyBy(std::uint32_t factor);
    void MultiplyByPowerOfTen(int exponent);
    void ShiftLeft(int bits);
    void Add(const BigNatural& other);
    // this - other, for this >= other.
    void Subtract(const BigNatural& other);

    // The count of bits up to the highest one set; 0 for zero.
    std::uint32_t BitLength() const;
    bool Bit(std::uint32_t index) const;

    // -1, 0 or 1 as a is below, equal to or above b.
    friend int Compare(const BigNatural& a, const BigNatural& b);

private:
    void Trim();

    // Least significant first, with no zero limb at the top, so that zero
    // has no limbs and equal values have equal limbs.
    std::vector<std::uint32_t> limbs_;
};

}  // namespace test_support
