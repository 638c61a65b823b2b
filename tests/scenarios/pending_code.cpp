// A statement that leaves the given code pending after a verdict waits in
// the buffer of StandardOutput; its CheckIo ends the run.

#include "runtime/run_error.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"
#include "textio/writer.h"

int main(int argc, char** argv) {
    scenario::Start();
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "Yes", 0));
    runtime::CheckIo();
    textio::SetIoResultCode(test_support::NumberIn(argc > 1 ? argv[1] : "0"));
    runtime::CheckIo();  // check: pending code
    runtime::EndProgram();
}
