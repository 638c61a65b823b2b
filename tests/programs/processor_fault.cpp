// A processor fault in the middle of a run, after a verdict already waits in
// the buffer of StandardOutput: "null-write", "integer-divide" or
// "stack-overflow".
#include <cstring>

#include "runtime/run_error.h"
#include "tests/programs/scenario.h"
#include "textio/writer.h"

int main(int argc, char** argv) {
    scenario::Start();
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "Yes", 0));
    runtime::CheckIo();
    const char* fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "null-write") == 0) scenario::WriteThroughNull();
    if (std::strcmp(fault, "integer-divide") == 0) scenario::DivideIntegerByZero();
    if (std::strcmp(fault, "stack-overflow") == 0) scenario::RecurseWithoutEnd();
    runtime::EndProgram();
}
