// Output that a unit's finalisation leaves in StandardOutput after the run
// has ended, either normally ("none") or with run-time error 203 at the
// location 00ABCDEF ("error"); the runtime's finalisation writes it out last.
#include <cstring>

#include "runtime/run_error.h"
#include "tests/programs/scenario.h"
#include "textio/writer.h"

namespace {

void WriteLate() { textio::WriteString(textio::StandardOutput, "late", 0); }

constexpr runtime::UnitEntry Units[] = {
    {runtime::RuntimeInitialisation, runtime::RuntimeFinalisation},
    {nullptr, WriteLate},
};
constexpr runtime::UnitTable Table{2, Units};

constexpr std::uint32_t ReportedLocation = 0x00ABCDEF;

}  // namespace

int main(int argc, char** argv) {
    scenario::Start(Table);
    if (argc > 1 && std::strcmp(argv[1], "error") == 0)
        runtime::RunErrorOfKind(runtime::KindOutOfMemory, ReportedLocation);
    runtime::EndProgram();
}
