// FormatReal(x, 0, 3), the form the program prints, on every finite float32
// value widened to extended, against the exact integer reference of
// float32_reference.h; not a test (it takes minutes), run by `make exhaustive`.
//
// First the reference answers for itself: on a sample of float32 values
// (random patterns, the magnitudes that print digits, near-ties at the third
// decimal, neighbours of powers of ten and of the fixed form's bounds) its
// text must equal that of the MPFR reference. Then the threads share the
// 2^32 bit patterns in blocks, skip the NaN and infinity patterns, and
// compare each text; the main thread prints progress lines, then the count of
// values, the wall and CPU time and the count of mismatches, the first few in
// full. Every thread runs under the program's control word, as the program
// formats. Exit status 0 with no mismatch, 1 with a mismatch, 2 when the
// reference disagrees with MPFR, 3 on a bad argument.
//
//   exhaustive_format_real [--threads N] [--first BITS] [--last BITS] [--sample N] [--every SECONDS]
//
// BITS are float32 bit patterns (0x3F800000 is 1.0); by default all of them.
#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/float32_reference.h"
#include "extended/extended.h"
#include "platform/fpu.h"
#include "runtime/start_program.h"
#include "tests/support/format_real_reference.h"
#include "textio/format_real.h"

namespace {

using exhaustive::ReferenceText;
using exhaustive::ThreeDecimalsOfFloat32;

constexpr std::uint32_t ExponentBits = 0x7F800000U;
constexpr std::uint32_t SignBit = 0x80000000U;
constexpr int ShownMismatches = 10;

bool IsFinite(std::uint32_t bits) { return (bits & ExponentBits) != ExponentBits; }

std::string ReferenceOf(std::uint32_t bits) {
    ReferenceText out;
    ThreeDecimalsOfFloat32(bits, out);
    return {out.text, out.length};
}

std::string MpfrTextOf(std::uint32_t bits) {
    const double value = std::bit_cast<float>(bits);
    return test_support::FormatRealReference(extended::BitsOf(extended::ExtendedFromDouble(value))).Text(0, 3);
}

// ---- the sample on which the reference answers to MPFR's ----------------

class Sample {
public:
    explicit Sample(std::uint64_t seed) : random_(seed) {}

    std::uint32_t Next(std::uint64_t index) {
        std::uint32_t bits = 0;
        switch (index % 4) {
            case 0: bits = static_cast<std::uint32_t>(random_()); break;
            case 1: bits = PrintingDigits(); break;
            case 2: bits = NearTie(); break;
            default: bits = NearBound(); break;
        }
        return IsFinite(bits) ? bits : bits & ~ExponentBits;
    }

private:
    std::uint32_t Sign() { return (random_() & 1U) != 0 ? SignBit : 0; }
    static std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

    float Nudge(float value, int units) {
        for (; units > 0; --units) value = std::nextafter(value, HUGE_VALF);
        for (; units < 0; ++units) value = std::nextafter(value, -HUGE_VALF);
        return value;
    }
    int Units(int most) { return static_cast<int>(random_() % static_cast<std::uint64_t>(2 * most + 1)) - most; }

    // From 2^-12, below which every text is 0.000, up to the largest float32.
    std::uint32_t PrintingDigits() {
        const auto exponentField = static_cast<std::uint32_t>(115 + random_() % 140);
        return Sign() | exponentField << 23 | static_cast<std::uint32_t>(random_() & 0x7FFFFF);
    }

    // The float32 nearest to j.jjj5, and its neighbours, for magnitudes up to 2^24.
    std::uint32_t NearTie() {
        const std::uint64_t thousandths = random_() % (std::uint64_t{1} << (10 + random_() % 25));
        const auto value = static_cast<float>((static_cast<double>(thousandths) + 0.5) / 1000.0);
        return Sign() | Bits(Nudge(value, Units(2)));
    }

    // Powers of ten from 10^-4 to 10^38, and where the fixed form and its
    // scaling change: 1, 10, 16, 2^24, 2^63, 2^64, 2^120, and the extremes.
    std::uint32_t NearBound() {
        static const float bounds[] = {1.0F, 10.0F, 16.0F, 0x1p24F, 0x1p63F, 0x1p64F, 0x1p120F, 0x1p-149F, 0x1p127F};
        float value = 0;
        if ((random_() & 1U) != 0) {
            value = static_cast<float>(std::pow(10.0, static_cast<double>(random_() % 43) - 4));
        } else {
            value = bounds[random_() % std::size(bounds)];
        }
        return Sign() | Bits(Nudge(value, Units(3)));
    }

    std::mt19937_64 random_;
};

// Fewer than `count` agreements prints each disagreement and returns false.
bool ReferenceAgreesWithMpfr(std::uint64_t count) {
    const auto start = std::chrono::steady_clock::now();
    Sample sample(20240601U);
    std::uint64_t disagreements = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t bits = sample.Next(i);
        const std::string ours = ReferenceOf(bits);
        const std::string mpfr = MpfrTextOf(bits);
        if (ours == mpfr) continue;
        if (++disagreements <= ShownMismatches) {
            std::printf("reference disagrees with MPFR: bits 0x%08X (%.9g): reference \"%s\", MPFR \"%s\"\n", bits,
                        static_cast<double>(std::bit_cast<float>(bits)), ours.c_str(), mpfr.c_str());
        }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("reference self-check: %llu sampled float32 values against the MPFR reference in %.1f s: %llu %s\n",
                static_cast<unsigned long long>(count), seconds.count(), static_cast<unsigned long long>(disagreements),
                disagreements == 1 ? "disagreement" : "disagreements");
    std::fflush(stdout);
    return disagreements == 0;
}

// ---- the sweep -----------------------------------------------------------

struct Mismatch {
    std::uint32_t bits;
    std::string expected;
    std::string got;
};

class Sweep {
public:
    Sweep(std::uint64_t first, std::uint64_t last) : first_(first), last_(last) {}

    // One thread's share: blocks of patterns taken in turn until none is left.
    void Work() {
        platform::ResetFpu(runtime::DefaultFpuControlWord);
        for (;;) {
            const std::uint64_t from = first_ + nextBlock_.fetch_add(1) * BlockSize;
            if (from > last_) return;
            const std::uint64_t to = std::min(last_, from + BlockSize - 1);
            CheckBlock(static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to));
        }
    }

    std::uint64_t Patterns() const { return last_ - first_ + 1; }
    std::uint64_t Done() const { return done_.load(); }
    std::uint64_t Checked() const { return checked_.load(); }
    std::uint64_t MismatchCount() const { return mismatchCount_.load(); }
    const std::vector<Mismatch>& FirstMismatches() const { return firstMismatches_; }

private:
    static constexpr std::uint64_t BlockSize = std::uint64_t{1} << 16;

    void CheckBlock(std::uint32_t from, std::uint32_t to) {
        std::uint64_t checked = 0;
        std::uint64_t mismatches = 0;
        textio::RealText got;
        ReferenceText expected;
        for (std::uint32_t bits = from;; ++bits) {
            if (IsFinite(bits)) {
                const double value = std::bit_cast<float>(bits);
                textio::FormatReal(extended::ExtendedFromDouble(value), 0, 3, got);
                ThreeDecimalsOfFloat32(bits, expected);
                ++checked;
                if (got.length != expected.length || std::memcmp(got.text, expected.text, got.length) != 0) {
                    ++mismatches;
                    Note({bits, {expected.text, expected.length}, {got.text, got.length}});
                }
            }
            if (bits == to) break;
        }
        checked_.fetch_add(checked);
        mismatchCount_.fetch_add(mismatches);
        done_.fetch_add(std::uint64_t{to} - from + 1);
    }

    void Note(Mismatch mismatch) {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (firstMismatches_.size() < ShownMismatches) firstMismatches_.push_back(std::move(mismatch));
    }

    const std::uint64_t first_;
    const std::uint64_t last_;
    std::atomic<std::uint64_t> nextBlock_{0};
    std::atomic<std::uint64_t> done_{0};
    std::atomic<std::uint64_t> checked_{0};
    std::atomic<std::uint64_t> mismatchCount_{0};
    std::mutex mutex_;
    std::vector<Mismatch> firstMismatches_;
};

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void PrintProgress(const Sweep& sweep, double seconds) {
    const double done = static_cast<double>(sweep.Done());
    std::printf("%6.2f%%  %llu values  %.2f M values/s  %llu mismatches  %.0f s\n",
                100.0 * done / static_cast<double>(sweep.Patterns()), static_cast<unsigned long long>(sweep.Checked()),
                static_cast<double>(sweep.Checked()) / seconds / 1e6,
                static_cast<unsigned long long>(sweep.MismatchCount()), seconds);
    std::fflush(stdout);
}

int RunSweep(std::uint64_t first, std::uint64_t last, unsigned threads, double every) {
    Sweep sweep(first, last);
    std::printf("sweeping float32 patterns 0x%08llX to 0x%08llX on %u threads\n",
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(last), threads);
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back([&sweep] { sweep.Work(); });

    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    double nextReport = every;
    while (sweep.Done() < sweep.Patterns()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (elapsed() >= nextReport) {
            PrintProgress(sweep, elapsed());
            nextReport += every;
        }
    }
    for (std::thread& worker : workers) worker.join();
    const double wall = elapsed();
    const double cpu = CpuSeconds() - cpuStart;

    for (const Mismatch& m : sweep.FirstMismatches()) {
        std::printf("mismatch: bits 0x%08X (%.9g): expected \"%s\", got \"%s\"\n", m.bits,
                    static_cast<double>(std::bit_cast<float>(m.bits)), m.expected.c_str(), m.got.c_str());
    }
    std::printf("checked %llu finite float32 values (%llu NaN and infinity patterns skipped) on %u threads\n",
                static_cast<unsigned long long>(sweep.Checked()),
                static_cast<unsigned long long>(sweep.Patterns() - sweep.Checked()), threads);
    std::printf("wall time %.1f s, CPU time %.1f s: %.2f M values/s wall, %.2f M values/s per CPU second\n", wall, cpu,
                static_cast<double>(sweep.Checked()) / wall / 1e6, static_cast<double>(sweep.Checked()) / cpu / 1e6);
    std::printf("mismatches: %llu\n", static_cast<unsigned long long>(sweep.MismatchCount()));
    return sweep.MismatchCount() == 0 ? 0 : 1;
}

struct Options {
    unsigned threads = 2;
    std::uint64_t first = 0;
    std::uint64_t last = 0xFFFFFFFFU;
    std::uint64_t sample = 1000000;
    double every = 10;
};

bool ParseNumber(const char* text, std::uint64_t lowest, std::uint64_t highest, std::uint64_t& number) {
    char* end = nullptr;
    number = std::strtoull(text, &end, 0);
    return end != text && *end == '\0' && number >= lowest && number <= highest;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    if (argc % 2 == 0) return false;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        std::uint64_t number = 0;
        bool good = false;
        if (name == "--threads") {
            good = ParseNumber(value, 1, 256, number);
            options.threads = static_cast<unsigned>(number);
        } else if (name == "--first") {
            good = ParseNumber(value, 0, 0xFFFFFFFFU, options.first);
        } else if (name == "--last") {
            good = ParseNumber(value, 0, 0xFFFFFFFFU, options.last);
        } else if (name == "--sample") {
            good = ParseNumber(value, 0, UINT64_MAX, options.sample);
        } else if (name == "--every") {
            good = ParseNumber(value, 1, 86400, number);
            options.every = static_cast<double>(number);
        }
        if (!good) return false;
    }
    return options.first <= options.last;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--threads N] [--first BITS] [--last BITS] [--sample N] [--every SECONDS]\n"
                     "  compares FormatReal(x, 0, 3) with an exact reference on float32 patterns FIRST to LAST\n",
                     argv[0]);
        return 3;
    }
    if (!ReferenceAgreesWithMpfr(options.sample)) return 2;
    return RunSweep(options.first, options.last, options.threads, options.every);
}
