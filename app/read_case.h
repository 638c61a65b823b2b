// What the program reads from its standard input, told rather than acted
// on: the page's module exports it (app/read_case_export.cpp), so that the
// page draws and words what the program itself read.
#pragma once

#include <cstdint>

namespace app {

// Eight values in input order (A x, A y, B x, ..., D y). A value's token
// lies at bytes [start, end) of the input; a value the end of the input
// gave has start == end == NoToken. Where a statement's reading left a
// code (106 for a malformed number), `failedStatement` is 1 or 2,
// `failedValue` the index of the value whose read left it (8 for the line
// end), and the values from there on are not read: the program stops there.
struct CaseReading {
    std::int32_t values[8];
    std::uint32_t starts[8];
    std::uint32_t ends[8];
    std::uint32_t failedStatement;
    std::uint32_t failedValue;
    std::uint32_t code;
};

inline constexpr std::uint32_t NoToken = 0xFFFFFFFF;
inline constexpr std::uint32_t LineEndValue = 8;

// Reads the two statements from standard input as the main flow does,
// through the same reader, and tells what it read.
const CaseReading& ReadCase();

}  // namespace app
