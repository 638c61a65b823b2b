// What the fuzz targets do when a property fails: say which and show the
// input's own words, then abort, which libFuzzer reports as a crash and
// saves the input for replay.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Fail(const char* property, const std::string& detail) {
    std::fprintf(stderr, "\nproperty failed: %s\n%s\n", property, detail.c_str());
    std::abort();
}

inline void Check(bool holds, const char* property, const std::string& detail = {}) {
    if (!holds) Fail(property, detail);
}

}  // namespace fuzz
