// EndProgram: the only way a run ends. A fault while it runs reaches the
// fault handler, which starts it over with the new number; the units not
// yet finalised are then finalised, each at most once.
#include "platform/faults.h"
#include "platform/platform.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"

namespace runtime {

void EndProgram() {
    if (ErrorAddress != 0) {
        FormatErrorMessage();
        WriteErrorMessage();
        ErrorAddress = 0;
    }
    FinaliseUnits();
    platform::RemoveFaultHandler();
    platform::ExitProcess(static_cast<std::uint32_t>(ExitCode));
}

void OutermostFaultHandler(std::uint32_t faultCode, std::uint32_t location) {
    InitFpu();
    RunError(FaultErrorNumber(faultCode), location);
}

}  // namespace runtime
