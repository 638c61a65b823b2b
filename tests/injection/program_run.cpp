// What a run's report says, and how it is shown; the same on every platform.
#include "tests/injection/program_run.h"

#include <algorithm>
#include <string>

#include "tests/support/printable.h"

namespace injection {

// Joins the run's report with the way its process or call ended, copying everything into an
// Outcome that no longer depends on the report, so the report can be reused for the next run. What
// the report says about the budget and the output outranks the ending passed in.
Outcome OutcomeOf(const SharedReport& report, int exitCode, bool ended, const std::string& howItEnded) {
    Outcome outcome;
    outcome.output.assign(reinterpret_cast<const char*>(report.output), report.outputSize);
    for (std::size_t kind = 0; kind < CallKindCount; ++kind) outcome.calls[kind] = report.calls[kind];
    for (std::size_t at = 0; at < MaxFaults; ++at) {
        outcome.fired[at] = report.fired[at];
        outcome.inputAtFault[at] = report.inputAtFault[at];
        outcome.transferAtFault[at] = report.transferAtFault[at];
    }
    // The count goes on rising after the array is full, so it is capped before it bounds the copy.
    const std::uint32_t writes = report.calls[static_cast<std::size_t>(CallKind::Write)];
    outcome.writeStarts.assign(report.writeStarts, report.writeStarts + std::min<std::size_t>(writes, RecordedWrites));
    const std::uint32_t requests = report.calls[static_cast<std::size_t>(CallKind::StandardHandle)];
    outcome.handlesAsked.assign(report.handlesAsked,
                                report.handlesAsked + std::min<std::size_t>(requests, RecordedHandleRequests));
    outcome.ended = ended;
    outcome.exitCode = ended ? exitCode : -1;
    outcome.howItEnded = howItEnded;
    // A run stopped at the budget leaves through an ordinary exit, which the caller may pass as
    // ended; the flag corrects that. The overflow check comes later, so its reason stands when
    // both flags are set.
    if (report.callBudgetReached) {
        outcome.ended = false;
        outcome.exitCode = -1;
        outcome.howItEnded = "it kept calling the system: " + std::to_string(CallBudget) + " calls";
    }
    if (report.outputOverflowed) {
        outcome.ended = false;
        outcome.exitCode = -1;
        outcome.howItEnded = "more than " + std::to_string(OutputCapacity) + " bytes of output";
    }
    return outcome;
}

std::string Describe(const Outcome& outcome) {
    const std::string shown = "\"" + test_support::Printable(outcome.output) + "\"";
    // Without an ending of its own the run has only the placeholder code -1, so the reason is
    // shown instead.
    if (!outcome.ended) return shown + ", did not end: " + outcome.howItEnded;
    return shown + ", exit code " + std::to_string(outcome.exitCode);
}

}  // namespace injection
