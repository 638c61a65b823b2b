// A processor fault in the middle of a run, after a verdict already waits in
// the buffer of StandardOutput: "null-write", "integer-divide" or
// "stack-overflow".

#include "runtime/run_error.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"
#include "textio/writer.h"

int main(int argc, char** argv) {
    scenario::Start();
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "Yes", 0));
    runtime::CheckIo();
    const char* fault = argc > 1 ? argv[1] : "";
    if (test_support::ArgumentIs(fault, "null-write")) scenario::WriteThroughNull();
    if (test_support::ArgumentIs(fault, "integer-divide")) scenario::DivideIntegerByZero();
    if (test_support::ArgumentIs(fault, "stack-overflow")) scenario::RecurseWithoutEnd();
    runtime::EndProgram();
}
