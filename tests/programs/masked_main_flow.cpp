// The whole program, reading standard input, on a machine whose keyboard
// makes start-up read the configuration value that sets the exception masks:
// the value given as the argument, or with "machine" the machine's own (on
// Windows the registry's, which the tests' registry fixture sets).
#include <cstdlib>
#include <cstring>

#include "app/main_flow.h"
#include "tests/programs/scenario.h"

int main(int argc, char** argv) {
    const char* mask = argc > 1 ? argv[1] : "machine";
    if (std::strcmp(mask, "machine") == 0) {
        scenario::UseMachineFpuMaskValue();
    } else {
        scenario::UseFpuMaskValue(static_cast<std::uint32_t>(std::strtoul(mask, nullptr, 0)));
    }
    app::RunMainFlow();
}
