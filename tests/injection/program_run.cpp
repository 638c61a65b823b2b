// RunProgram: fork, serve the world in the child, run the main flow there.
#include "tests/injection/program_run.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/main_flow.h"

namespace injection {
namespace {

// A run that neither ends nor reaches the call budget (a loop that makes no
// call) is ended by this alarm; no run of the program takes a fraction of it.
constexpr unsigned AlarmSeconds = 20;
constexpr int ReturnedExit = 253;

SharedReport& Report() {
    static SharedReport* shared = [] {
        void* memory = ::mmap(nullptr, sizeof(SharedReport), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) std::abort();
        return new (memory) SharedReport{};
    }();
    return *shared;
}

[[noreturn]] void RunChild(const World& world, SharedReport& report) {
    ServeWorld(world, report);
    ::alarm(AlarmSeconds);
    app::RunMainFlow();
    ::_exit(ReturnedExit);  // the main flow ends the process itself
}

}  // namespace

Outcome RunProgram(const World& world) {
    SharedReport& report = Report();
    report = SharedReport{};
    std::fflush(nullptr);  // nothing buffered in this process is written twice
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) RunChild(world, report);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) std::abort();
    }

    Outcome outcome;
    outcome.output.assign(reinterpret_cast<const char*>(report.output), report.outputSize);
    for (std::size_t kind = 0; kind < CallKindCount; ++kind) outcome.calls[kind] = report.calls[kind];
    if (report.callBudgetReached) {
        outcome.howItEnded = "it kept calling the system: " + std::to_string(CallBudget) + " calls";
    } else if (WIFSIGNALED(status)) {
        outcome.howItEnded = "signal " + std::to_string(WTERMSIG(status)) + " ended it";
    } else if (WEXITSTATUS(status) == ReturnedExit) {
        outcome.howItEnded = "the main flow returned";
    } else {
        outcome.ended = true;
        outcome.exitCode = WEXITSTATUS(status);
    }
    if (report.outputOverflowed) {
        outcome.ended = false;
        outcome.howItEnded = "more than " + std::to_string(OutputCapacity) + " bytes of output";
    }
    return outcome;
}

std::string Describe(const Outcome& outcome) {
    std::string shown = "\"";
    for (const char c : outcome.output) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127 && c != '"' && c != '\\') {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    shown += "\"";
    if (!outcome.ended) return shown + ", did not end: " + outcome.howItEnded;
    return shown + ", exit code " + std::to_string(outcome.exitCode);
}

}  // namespace injection
