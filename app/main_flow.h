// The program: two segments from standard input, the verdict on standard output.
#pragma once

namespace app {

// Runs the whole program and ends the process; never returns.
[[noreturn]] void RunMainFlow();

}  // namespace app
