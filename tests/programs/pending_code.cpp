// A statement that leaves the given code pending after a verdict waits in
// the buffer of StandardOutput; its CheckIo ends the run.
#include <cstdlib>

#include "runtime/run_error.h"
#include "tests/programs/scenario.h"
#include "textio/writer.h"

int main(int argc, char** argv) {
    scenario::Start();
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "Yes", 0));
    runtime::CheckIo();
    textio::SetIoResultCode(static_cast<std::uint32_t>(std::strtoul(argc > 1 ? argv[1] : "0", nullptr, 0)));
    runtime::CheckIo();  // check: pending code
    runtime::EndProgram();
}
