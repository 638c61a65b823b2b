// Output that a unit's finalisation leaves in StandardOutput after the run
// has ended, either normally ("none") or with run-time error 203 at the
// location 00ABCDEF ("error"); the runtime's finalisation writes it out last.
// "final-write-fails CODE": that last write fails with the system error code
// CODE, which may be any 32-bit number, as a Win32 code may.
// "write-out-faults [error]": every write-out of StandardOutput faults, from
// the runtime's finalisation and from the message's write-out, after a normal
// run or after run-time error 203.

#include "runtime/run_error.h"
#include "tests/scenarios/scenario.h"
#include "tests/support/program_arguments.h"
#include "textio/text_stream.h"
#include "textio/writer.h"

namespace {

void WriteLate() { textio::WriteString(textio::StandardOutput, "late", 0); }

constexpr runtime::UnitEntry Units[] = {
    {runtime::RuntimeInitialisation, runtime::RuntimeFinalisation},
    {nullptr, WriteLate},
};
constexpr runtime::UnitTable Table{2, Units};

constexpr std::uint32_t ReportedLocation = 0x00ABCDEF;

std::uint32_t failingWriteCode = 0;

std::uint32_t FailingWrite(textio::TextStream& stream) {
    stream.position = 0;
    return failingWriteCode;
}

// A driver that faults each time it is asked to write the buffer out.
std::uint32_t FaultingWrite(textio::TextStream& /*stream*/) {
    scenario::WriteThroughNull();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    scenario::Start(Table);
    const char* mode = argc > 1 ? argv[1] : "";
    if (test_support::ArgumentIs(mode, "error")) runtime::RunErrorOfKind(runtime::KindOutOfMemory, ReportedLocation);
    if (test_support::ArgumentIs(mode, "final-write-fails") && argc > 2) {
        failingWriteCode = test_support::NumberIn(argv[2]);
        // Opens the stream, whose transfer driver is then replaced.
        textio::WriteString(textio::StandardOutput, "main", 0);
        textio::StandardOutput.transferFunction = FailingWrite;
    }
    if (test_support::ArgumentIs(mode, "write-out-faults")) {
        textio::WriteString(textio::StandardOutput, "main", 0);
        textio::StandardOutput.transferFunction = FaultingWrite;
        if (argc > 2 && test_support::ArgumentIs(argv[2], "error")) {
            runtime::RunErrorOfKind(runtime::KindOutOfMemory, ReportedLocation);
        }
    }
    runtime::EndProgram();
}
