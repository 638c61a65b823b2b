// RunProgram on Windows: the run in this process, over the world's calls.
#include "tests/injection/injected_win32_calls.h"
#include "tests/injection/program_run.h"

namespace injection {

const char* MuslProgramPath() { return ""; }

bool MuslProgramExists() { return false; }

Outcome RunProgram(const World& world, Form) {
    static SharedReport report;
    report = SharedReport{};
    const RunEnding ending = RunInThisProcess(world, report);
    if (ending.returned) return OutcomeOf(report, 0, false, "the main flow returned");
    return OutcomeOf(report, ending.exitCode, true, "");
}

}  // namespace injection
