// The cost of one FormatReal(x, 0, 3), as the main flow asks for each
// coordinate, and of the C library's "%.3f" on the same values, side by side.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "textio/extended.h"
#include "textio/format_real.h"

namespace {

// Crossing-point coordinates: 32-bit integers plus a fraction.
std::vector<double> Coordinates() {
    std::mt19937_64 random(42);
    std::vector<double> values(4096);
    for (double& value : values) {
        const auto integer = static_cast<std::int32_t>(static_cast<std::uint32_t>(random()));
        value = integer + static_cast<double>(random() % 1000000) / 1e6;
    }
    return values;
}

// Magnitudes below 10, which the formatter does not scale.
std::vector<double> SmallValues() {
    std::mt19937_64 random(43);
    std::vector<double> values(4096);
    for (double& value : values) value = static_cast<double>(random() % 20000000) / 1e6 - 10.0;
    return values;
}

void FormatRealThreeDecimals(benchmark::State& state, std::vector<double> (*source)()) {
    const std::vector<double> values = source();
    std::vector<textio::Extended> widened;
    for (const double value : values) widened.push_back(textio::ExtendedFromDouble(value));
    std::size_t next = 0;
    textio::RealText text;
    for (auto _ : state) {
        textio::FormatReal(widened[next], 0, 3, text);
        benchmark::DoNotOptimize(text);
        next = (next + 1) % widened.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void SnprintfThreeDecimals(benchmark::State& state, std::vector<double> (*source)()) {
    const std::vector<double> values = source();
    std::size_t next = 0;
    char text[400];
    for (auto _ : state) {
        const int length = std::snprintf(text, sizeof text, "%.3f", values[next]);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
        next = (next + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(FormatRealThreeDecimals, coordinates, Coordinates);
BENCHMARK_CAPTURE(SnprintfThreeDecimals, coordinates, Coordinates);
BENCHMARK_CAPTURE(FormatRealThreeDecimals, below_ten, SmallValues);
BENCHMARK_CAPTURE(SnprintfThreeDecimals, below_ten, SmallValues);

}  // namespace

BENCHMARK_MAIN();
