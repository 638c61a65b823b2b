// ClassifySegments on crossing, parallel and collinear pairs, beside a plain
// classifier that does the same geometry in doubles only (no wide integers,
// no extended arithmetic), on the same pairs.
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/classify_segments.h"

namespace {

using app::ClassifySegments;
using app::Point;

struct Pair {
    Point a, b, c, d;
};

// Coordinates of up to a million: the products stay exact in doubles too.
std::int32_t Coordinate(std::mt19937& random) { return static_cast<std::int32_t>(random() % 2000001) - 1000000; }

Point RandomPoint(std::mt19937& random) { return {Coordinate(random), Coordinate(random)}; }

std::vector<Pair> Pairs(app::SegmentRelation wanted, bool parallel) {
    std::mt19937 random(7);
    std::vector<Pair> pairs;
    while (pairs.size() < 1024) {
        Pair p{RandomPoint(random), RandomPoint(random), {}, {}};
        if (parallel) {
            // The second segment is the first moved: along its own line (twice
            // its direction) for collinear pairs, anywhere for parallel ones.
            const Point shift = wanted == app::Collinear ? Point{2 * (p.b.x - p.a.x), 2 * (p.b.y - p.a.y)}
                                                         : Point{Coordinate(random) / 2, Coordinate(random) / 2};
            p.c = {p.a.x + shift.x, p.a.y + shift.y};
            p.d = {p.b.x + shift.x, p.b.y + shift.y};
        } else {
            p.c = RandomPoint(random);
            p.d = RandomPoint(random);
        }
        if (ClassifySegments(p.a, p.b, p.c, p.d).relation == wanted) pairs.push_back(p);
    }
    return pairs;
}

// The baseline: the same cross products and parameter test in doubles.
struct DoubleVerdict {
    int relation;
    double x, y;
};

double Cross(double px, double py, double qx, double qy) { return px * qy - py * qx; }

DoubleVerdict ClassifyWithDoubles(Point a, Point b, Point c, Point d) {
    const double abx = double(a.x) - b.x, aby = double(a.y) - b.y;
    const double dcx = double(d.x) - c.x, dcy = double(d.y) - c.y;
    const double acx = double(a.x) - c.x, acy = double(a.y) - c.y;
    const double denominator = Cross(abx, aby, dcx, dcy);
    if (denominator == 0) {
        const bool onLine =
            Cross(acx, acy, dcx, dcy) == 0 || Cross(double(b.x) - c.x, double(b.y) - c.y, dcx, dcy) == 0;
        return {onLine ? 0 : -1, 0, 0};
    }
    const double t = Cross(acx, acy, dcx, dcy) / denominator;
    const double u = Cross(abx, aby, acx, acy) / denominator;
    if (t < 0 || t > 1 || u < 0 || u > 1) return {-1, 0, 0};
    return {1, a.x + (double(b.x) - a.x) * t, a.y + (double(b.y) - a.y) * t};
}

template <typename Classify>
void Run(benchmark::State& state, const std::vector<Pair>& pairs, Classify classify) {
    std::size_t next = 0;
    for (auto _ : state) {
        const Pair& p = pairs[next];
        auto verdict = classify(p.a, p.b, p.c, p.d);
        benchmark::DoNotOptimize(verdict);
        if (++next == pairs.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void Register(const char* name, app::SegmentRelation wanted, bool parallel) {
    static std::deque<std::vector<Pair>> sets;  // kept for the whole run; elements never move
    sets.push_back(Pairs(wanted, parallel));
    const std::vector<Pair>* pairs = &sets.back();
    const std::string subject = std::string("ClassifySegments/") + name;
    benchmark::RegisterBenchmark(subject.c_str(),
                                 [pairs](benchmark::State& state) { Run(state, *pairs, ClassifySegments); });
    benchmark::RegisterBenchmark((subject + "@double-only classifier").c_str(),
                                 [pairs](benchmark::State& state) { Run(state, *pairs, ClassifyWithDoubles); });
}

const bool Registered = [] {
    Register("crossing", app::SingleCrossing, false);
    Register("parallel", app::NoCommonPoint, true);
    Register("collinear", app::Collinear, true);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
