// The values on which the formatter benchmarks run, the same in every one of
// them so that their figures compare.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace bench_values {

// Crossing-point coordinates: 32-bit integers plus a fraction, as the main flow writes them.
inline std::vector<double> Coordinates() {
    std::mt19937_64 random(42);
    std::vector<double> values(4096);
    for (double& value : values) {
        const auto integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(random()));
        value = integer + static_cast<double>(random() % 1000000) / 1e6;
    }
    return values;
}

// Magnitudes below 10, which the formatter does not scale.
inline std::vector<double> SmallValues() {
    std::mt19937_64 random(43);
    std::vector<double> values(4096);
    for (double& value : values) value = static_cast<double>(random() % 20000000) / 1e6 - 10.0;
    return values;
}

}  // namespace bench_values
