// The cost of one FormatReal(x, 0, 3), as the main flow asks for each
// coordinate, beside the standard library's std::to_chars(fixed, 3), the
// fastest general formatter at hand, and the C library's "%.3f", the slow
// one, on the same values.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/formatter_values.h"
#include "extended/extended.h"
#include "textio/format_real.h"

namespace {

using bench_values::Coordinates;
using bench_values::SmallValues;

void FormatRealThreeDecimals(benchmark::State& state, std::vector<double> (*source)()) {
    const std::vector<double> values = source();
    std::vector<extended::Extended> widened;
    widened.reserve(values.size());
    for (const double value : values) widened.push_back(extended::ExtendedFromDouble(value));
    std::size_t next = 0;
    textio::RealText text;
    for (auto _ : state) {
        textio::FormatReal(widened[next], 0, 3, text);
        benchmark::DoNotOptimize(text);
        if (++next == widened.size()) next = 0;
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
        if (++next == values.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void ToCharsThreeDecimals(benchmark::State& state, std::vector<double> (*source)()) {
    const std::vector<double> values = source();
    std::size_t next = 0;
    char text[400];
    for (auto _ : state) {
        const auto result = std::to_chars(text, text + sizeof text, values[next], std::chars_format::fixed, 3);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(text);
        if (++next == values.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

const bool Registered = [] {
    benchmark::RegisterBenchmark("FormatReal(x, 0, 3)/coordinates",
                                 [](benchmark::State& s) { FormatRealThreeDecimals(s, Coordinates); });
    benchmark::RegisterBenchmark("FormatReal(x, 0, 3)/coordinates@std::to_chars fixed 3",
                                 [](benchmark::State& s) { ToCharsThreeDecimals(s, Coordinates); });
    benchmark::RegisterBenchmark("FormatReal(x, 0, 3)/coordinates@snprintf %.3f",
                                 [](benchmark::State& s) { SnprintfThreeDecimals(s, Coordinates); });
    benchmark::RegisterBenchmark("FormatReal(x, 0, 3)/below ten",
                                 [](benchmark::State& s) { FormatRealThreeDecimals(s, SmallValues); });
    benchmark::RegisterBenchmark("FormatReal(x, 0, 3)/below ten@std::to_chars fixed 3",
                                 [](benchmark::State& s) { ToCharsThreeDecimals(s, SmallValues); });
    benchmark::RegisterBenchmark("FormatReal(x, 0, 3)/below ten@snprintf %.3f",
                                 [](benchmark::State& s) { SnprintfThreeDecimals(s, SmallValues); });
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
