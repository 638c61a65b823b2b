// ClassifySegments and FormatReal(x, 0, 3) in the extended arithmetic of the
// build: the x87 form in native-glibc, the software form in native-soft.
// `make bench` runs this benchmark in both trees, and bench/report.py sets
// the software form's figures beside the x87 form's.
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/classify_segments.h"
#include "bench/formatter_values.h"
#include "extended/extended.h"
#include "textio/format_real.h"

namespace {

using Segments = std::array<std::int32_t, 8>;

app::Classification Classify(const Segments& c) {
    return app::ClassifySegments({c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}, {c[6], c[7]});
}

// Segment pairs that cross at a single point, so that every call computes
// both parameters and the point; coordinates up to 2^20.
std::vector<Segments> CrossingSegments() {
    std::mt19937_64 random(44);
    std::vector<Segments> pairs;
    while (pairs.size() < 4096) {
        Segments s;
        for (std::int32_t& c : s) c = static_cast<std::int32_t>(random() % (1U << 21)) - (1 << 20);
        if (Classify(s).relation == app::SingleCrossing) pairs.push_back(s);
    }
    return pairs;
}

void Format(benchmark::State& state, std::vector<double> (*source)()) {
    std::vector<extended::Extended> values;
    for (const double value : source()) values.push_back(extended::ExtendedFromDouble(value));
    std::size_t next = 0;
    for (auto _ : state) {
        textio::RealText text;
        textio::FormatReal(values[next], 0, 3, text);
        benchmark::DoNotOptimize(text.length);
        next = (next + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void ClassifyCrossing(benchmark::State& state) {
    const std::vector<Segments> pairs = CrossingSegments();
    std::size_t next = 0;
    double sink = 0;
    for (auto _ : state) {
        const app::Classification result = Classify(pairs[next]);
        sink += result.x + result.y;
        next = (next + 1) % pairs.size();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}

// Named "ExtendedForm/..." so that bench/report.py finds the same figure in
// both trees.
BENCHMARK_CAPTURE(Format, coordinates, bench_values::Coordinates)
    ->Name("ExtendedForm/FormatReal/coordinates")
    ->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(Format, below_ten, bench_values::SmallValues)
    ->Name("ExtendedForm/FormatReal/below_ten")
    ->Unit(benchmark::kNanosecond);
BENCHMARK(ClassifyCrossing)->Name("ExtendedForm/ClassifySegments/crossing")->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
