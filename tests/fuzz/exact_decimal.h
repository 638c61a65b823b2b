// Exact arithmetic for checking decimal texts against binary values: an
// unsigned integer of any size, and numbers of the form
// mantissa x 10^decimalExponent x 2^binaryExponent, compared exactly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fuzz {

class BigUnsigned {
public:
    BigUnsigned() = default;
    explicit BigUnsigned(std::uint64_t value) {
        while (value != 0) {
            words_.push_back(static_cast<std::uint32_t>(value));
            value >>= 32;
        }
    }

    void MultiplySmall(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& word : words_) {
            const std::uint64_t product = std::uint64_t{word} * factor + carry;
            word = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
        Trim();
    }

    void MultiplyByPowerOfTen(int exponent) {
        for (; exponent >= 9; exponent -= 9) MultiplySmall(1000000000U);
        for (; exponent > 0; --exponent) MultiplySmall(10);
    }

    void ShiftLeft(int bits) {
        if (words_.empty() || bits <= 0) return;
        const auto wordShift = static_cast<std::size_t>(bits / 32);
        const int bitShift = bits % 32;
        std::vector<std::uint32_t> shifted(words_.size() + wordShift + 1, 0);
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::uint64_t moved = std::uint64_t{words_[i]} << bitShift;
            shifted[i + wordShift] |= static_cast<std::uint32_t>(moved);
            shifted[i + wordShift + 1] |= static_cast<std::uint32_t>(moved >> 32);
        }
        words_ = std::move(shifted);
        Trim();
    }

    void Add(const BigUnsigned& other) {
        words_.resize(std::max(words_.size(), other.words_.size()) + 1, 0);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const std::uint64_t sum = std::uint64_t{words_[i]} + (i < other.words_.size() ? other.words_[i] : 0) + carry;
            words_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        Trim();
    }

    // this - other, for this >= other.
    void Subtract(const BigUnsigned& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            std::int64_t difference = std::int64_t{words_[i]} - (i < other.words_.size() ? other.words_[i] : 0) - borrow;
            borrow = difference < 0 ? 1 : 0;
            if (difference < 0) difference += std::int64_t{1} << 32;
            words_[i] = static_cast<std::uint32_t>(difference);
        }
        Trim();
    }

    friend int Compare(const BigUnsigned& a, const BigUnsigned& b) {
        if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size() ? -1 : 1;
        for (std::size_t i = a.words_.size(); i-- > 0;) {
            if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
        }
        return 0;
    }

private:
    void Trim() {
        while (!words_.empty() && words_.back() == 0) words_.pop_back();
    }

    std::vector<std::uint32_t> words_;  // least significant first
};

// mantissa x 10^decimalExponent x 2^binaryExponent.
struct ExactNumber {
    BigUnsigned mantissa;
    int decimalExponent = 0;
    int binaryExponent = 0;
};

// The mantissas of all the numbers brought to one common scale, so that
// integers compare and add as the numbers do.
inline std::vector<BigUnsigned> OnCommonScale(const std::vector<ExactNumber>& numbers) {
    int lowestDecimal = 0, lowestBinary = 0;
    for (const ExactNumber& n : numbers) {
        lowestDecimal = std::min(lowestDecimal, n.decimalExponent);
        lowestBinary = std::min(lowestBinary, n.binaryExponent);
    }
    std::vector<BigUnsigned> scaled;
    for (const ExactNumber& n : numbers) {
        BigUnsigned m = n.mantissa;
        m.MultiplyByPowerOfTen(n.decimalExponent - lowestDecimal);
        m.ShiftLeft(n.binaryExponent - lowestBinary);
        scaled.push_back(std::move(m));
    }
    return scaled;
}

// |a - b| <= tolerance1 + tolerance2, all non-negative.
inline bool WithinTolerance(const ExactNumber& a, const ExactNumber& b, const ExactNumber& tolerance1,
                            const ExactNumber& tolerance2) {
    std::vector<BigUnsigned> s = OnCommonScale({a, b, tolerance1, tolerance2});
    BigUnsigned difference = Compare(s[0], s[1]) >= 0 ? s[0] : s[1];
    difference.Subtract(Compare(s[0], s[1]) >= 0 ? s[1] : s[0]);
    BigUnsigned tolerance = s[2];
    tolerance.Add(s[3]);
    return Compare(difference, tolerance) <= 0;
}

}  // namespace fuzz
