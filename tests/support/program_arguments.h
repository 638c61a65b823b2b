// Reading a test program's arguments. The test programs built as the
// program is have no C library on Windows, so these stand in for its string
// comparison and number conversion.
#pragma once

#include <cstdint>

namespace test_support {

// True when `argument` is `name`.
bool ArgumentIs(const char* argument, const char* name);

// The number that `argument` spells in decimal, or in hexadecimal after
// "0x", up to the first other character; it wraps around at 32 bits.
std::uint32_t NumberIn(const char* argument);

}  // namespace test_support
