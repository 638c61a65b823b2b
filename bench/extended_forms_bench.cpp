// ClassifySegments and FormatReal(x, 0, 3) on the x87 and on the software
// extended arithmetic, side by side in one run, and what the software form
// costs as a multiple of the x87 one.
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/extended_forms.h"
#include "bench/formatter_values.h"

namespace {

using bench_forms::Form;

using bench_values::Coordinates;
using bench_values::SmallValues;

using Segments = std::array<std::int32_t, 8>;

// Segment pairs that cross at a single point, so that every call computes
// both parameters and the point; coordinates up to 2^20.
std::vector<Segments> CrossingSegments() {
    std::mt19937_64 random(44);
    std::vector<Segments> pairs;
    const Form reference = bench_forms::NativeForm();
    double sink = 0;
    while (pairs.size() < 4096) {
        Segments s;
        for (std::int32_t& c : s) c = static_cast<std::int32_t>(random() % (1U << 21)) - (1 << 20);
        if (reference.classify(s.data(), &sink) == 1) pairs.push_back(s);
    }
    return pairs;
}

void Format(benchmark::State& state, Form form, std::vector<double> (*source)()) {
    const std::vector<double> values = source();
    form.prepare(values.data(), values.size());
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(form.format(next));
        next = (next + 1) % values.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void Classify(benchmark::State& state, Form form) {
    const std::vector<Segments> pairs = CrossingSegments();
    std::size_t next = 0;
    double sink = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(form.classify(pairs[next].data(), &sink));
        next = (next + 1) % pairs.size();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}

// The console report, and the CPU time per iteration of each benchmark kept
// for the ratios printed at the end.
constexpr const char* SoftwareFormName = ", software form";

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    void PrintRatios(const std::vector<std::string>& subjects) const {
        std::printf("\nsoftware form / x87 form, CPU time per call:\n");
        for (const std::string& subject : subjects) {
            const auto native = times_.find(subject + SoftwareFormName + "@x87 form");
            const auto software = times_.find(subject + SoftwareFormName);
            if (native == times_.end() || software == times_.end() || native->second <= 0) continue;
            std::printf("  %-28s %8.1f ns  %8.1f ns  x%.2f\n", subject.c_str(), native->second, software->second,
                        software->second / native->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const Form forms[] = {bench_forms::NativeForm(), bench_forms::SoftwareForm()};
    const std::vector<std::string> subjects = {"FormatReal/coordinates", "FormatReal/below_ten",
                                               "ClassifySegments/crossing"};
    for (const Form& form : forms) {
        // Named for make bench's table: the software form's figure, with the
        // x87 form's as its baseline.
        const bool x87 = std::string(form.name) == "x87";
        const std::string suffix = x87 ? std::string(SoftwareFormName) + "@x87 form" : SoftwareFormName;
        benchmark::RegisterBenchmark((subjects[0] + suffix).c_str(), Format, form, Coordinates)
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark((subjects[1] + suffix).c_str(), Format, form, SmallValues)
            ->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark((subjects[2] + suffix).c_str(), Classify, form)->Unit(benchmark::kNanosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(subjects);
    benchmark::Shutdown();
    return 0;
}
