// What the fuzz targets do when a property fails: say which and show the
// input's own words, then abort, which libFuzzer reports as a crash and
// saves the input for replay.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Printable form of a byte string: escapes for everything outside 32..126.
inline std::string Printable(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (c >= 32 && c < 127 && c != '\\') {
            out += byte;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out;
}

[[noreturn]] inline void Fail(const char* property, const std::string& detail) {
    std::fprintf(stderr, "\nproperty failed: %s\n%s\n", property, detail.c_str());
    std::abort();
}

inline void Check(bool holds, const char* property, const std::string& detail = {}) {
    if (!holds) Fail(property, detail);
}

}  // namespace fuzz
