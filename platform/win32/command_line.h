// main's arguments from the command line the process was started with, as
// Windows programs split it. The program's own start (program_entry.cpp)
// splits the line into space on its stack: one pass measures, the next
// fills.
#pragma once

#include <cstdint>

namespace platform::win32 {

struct ArgumentSpace {
    std::uint32_t count;      // the arguments, the program's name first
    std::uint32_t textBytes;  // their text, each with its terminating zero
};

ArgumentSpace MeasureArguments(const char* commandLine);

// Fills `text` (textBytes) with the arguments and `arguments` (count + 1
// entries, the last one null) with where each begins.
void SplitArguments(const char* commandLine, char* text, char** arguments);

}  // namespace platform::win32
