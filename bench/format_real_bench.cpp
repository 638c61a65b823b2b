// The cost of one FormatReal(x, 0, 3), as the main flow asks for each
// coordinate, beside the standard library's std::to_chars(fixed, 3), the
// fastest general formatter at hand, and the C library's "%.3f", the slow
// one, on the same values.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/formatter_values.h"
#include "extended/extended.h"
#include "textio/format_real.h"

namespace {

using bench_values::Coordinates;
using bench_values::SmallValues;

// Runs `format(value)` on the values in turn, round and round.
template <typename Value, typename Format>
void FormatInTurn(benchmark::State& state, const std::vector<Value>& values, Format format) {
    std::size_t next = 0;
    for (auto _ : state) {
        format(values[next]);
        if (++next == values.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void FormatRealThreeDecimals(benchmark::State& state, const std::vector<double>& values) {
    std::vector<extended::Extended> widened;
    widened.reserve(values.size());
    for (const double value : values) widened.push_back(extended::ExtendedFromDouble(value));
    textio::RealText text;
    FormatInTurn(state, widened, [&](extended::Extended value) {
        textio::FormatReal(value, 0, 3, text);
        benchmark::DoNotOptimize(text);
    });
}

void SnprintfThreeDecimals(benchmark::State& state, const std::vector<double>& values) {
    char text[400];
    FormatInTurn(state, values, [&](double value) {
        const int length = std::snprintf(text, sizeof text, "%.3f", value);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
    });
}

void ToCharsThreeDecimals(benchmark::State& state, const std::vector<double>& values) {
    char text[400];
    FormatInTurn(state, values, [&](double value) {
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(text);
    });
}

// Each formatter on each set of values; the names after '@' are the
// comparisons that the report sets beside FormatReal.
const bool Registered = [] {
    struct Formatter {
        const char* suffix;
        void (*run)(benchmark::State&, const std::vector<double>&);
    };
    static const Formatter formatters[] = {
        {"", FormatRealThreeDecimals},
        {"@std::to_chars fixed 3", ToCharsThreeDecimals},
        {"@snprintf %.3f", SnprintfThreeDecimals},
    };
    struct ValueSet {
        const char* name;
        std::vector<double> (*source)();
    };
    static const ValueSet sets[] = {{"coordinates", Coordinates}, {"below ten", SmallValues}};
    for (const ValueSet& set : sets) {
        for (const Formatter& formatter : formatters) {
            const std::string name = std::string("FormatReal(x, 0, 3)/") + set.name + formatter.suffix;
            benchmark::RegisterBenchmark(name.c_str(), [&set, &formatter](benchmark::State& state) {
                formatter.run(state, set.source());
            });
        }
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
