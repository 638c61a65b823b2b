// The whole program, reading standard input, on a machine whose keyboard
// makes start-up read the configuration value that sets the exception masks:
// the value given as the argument, or with "machine" the machine's own (on
// Windows the registry's, which the tests' registry fixture sets).
#include "app/main_flow.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"

int main(int argc, char** argv) {
    const char* mask = argc > 1 ? argv[1] : "machine";
    if (test_support::ArgumentIs(mask, "machine")) {
        scenario::UseMachineFpuMaskValue();
    } else {
        scenario::UseFpuMaskValue(test_support::NumberIn(mask));
    }
    app::RunMainFlow();
}
