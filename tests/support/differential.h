// What the differential tests share: their sizes and seeds from the
// environment, and a count of mismatches that reports the first few as test
// failures, so that a broken build fails in readable lines, not millions.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

// The number in the environment variable `name`, or `fallback` where it is
// unset or empty.
inline std::uint64_t NumberFromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

// The first seed of every differential test; SEGMENTS_DIFFERENTIAL_SEED
// replays another run.
inline std::uint64_t DifferentialSeed() { return NumberFromEnvironment("SEGMENTS_DIFFERENTIAL_SEED", 20240601U); }

class Mismatches {
public:
    explicit Mismatches(std::uint64_t shown = 12) : shown_(shown) {}

    void Note(const std::string& what) {
        if (++count_ <= shown_) ADD_FAILURE() << what;
    }
    std::uint64_t Count() const { return count_; }

private:
    std::uint64_t shown_;
    std::uint64_t count_ = 0;
};

}  // namespace test_support
