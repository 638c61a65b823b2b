// A unit table of four entries around the runtime's own, each tracing its
// initialisation and finalisation on standard error; entry 2 faults in its
// initialise procedure ("init"), its finalise procedure ("final"), both
// ("both": the second fault comes while the run ends after the first), or
// never ("none"). The main flow leaves "main" waiting in StandardOutput and
// entry 3's finalisation adds "late" before the runtime writes it out.

#include "runtime/run_error.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"
#include "textio/writer.h"

namespace {

const char* faultIn = "none";

void Initialise0() { scenario::Trace("i0 "); }
void Finalise0() { scenario::Trace("f0 "); }

void Initialise2() {
    scenario::Trace("i2 ");
    if (test_support::ArgumentIs(faultIn, "init") || test_support::ArgumentIs(faultIn, "both")) {
        scenario::WriteThroughNull();
    }
}
void Finalise2() {
    scenario::Trace("f2 ");
    if (test_support::ArgumentIs(faultIn, "final") || test_support::ArgumentIs(faultIn, "both")) {
        scenario::WriteThroughNull();
    }
}

void Initialise3() { scenario::Trace("i3 "); }
void Finalise3() {
    scenario::Trace("f3 ");
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "late", 0));
}

constexpr runtime::UnitEntry Units[] = {
    {Initialise0, Finalise0},
    {runtime::RuntimeInitialisation, runtime::RuntimeFinalisation},
    {Initialise2, Finalise2},
    {Initialise3, Finalise3},
};
constexpr runtime::UnitTable Table{4, Units};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) faultIn = argv[1];
    scenario::Start(Table);
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "main", 0));
    runtime::CheckIo();
    runtime::EndProgram();
}
