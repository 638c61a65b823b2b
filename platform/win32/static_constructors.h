// The static constructors of a program without the C runtime, as the linker
// lays them out: a word of all ones, the constructors, and a null word. They
// run in the order that the C runtime runs them: the last first. Inline, so
// that the program's start (program_entry.cpp) runs the program's own list,
// and the Windows layer's unit tests, which the C runtime starts, lists of
// their own.
#pragma once

namespace platform::win32 {

using Constructor = void (*)();

inline void RunStaticConstructors(const Constructor* list) {
    unsigned count = 0;
    while (list[count + 1] != nullptr) ++count;
    for (; count > 0; --count) list[count]();
}

}  // namespace platform::win32
