// RunProgram on POSIX: fork, then serve the world in the child, or exec the
// musl program there with the shared record at WorldDescriptor.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/injection/injected_system_calls.h"
#include "tests/injection/program_run.h"

#ifndef SEGMENTS_INJECTION_MUSL_PROGRAM
#define SEGMENTS_INJECTION_MUSL_PROGRAM ""
#endif

namespace injection {
namespace {

// The record shared with every run: a memory file, so that an exec'd
// program can map it too, created once and never closed on exec.
struct SharedMemory {
    int descriptor;
    SharedRun* run;
};

const SharedMemory& Shared() {
    static const SharedMemory shared = [] {
        const int descriptor = ::memfd_create("injection-world", MFD_CLOEXEC);
        if (descriptor < 0 || ::ftruncate(descriptor, sizeof(SharedRun)) != 0) std::abort();
        void* memory = ::mmap(nullptr, sizeof(SharedRun), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
        if (memory == MAP_FAILED) std::abort();
        return SharedMemory{descriptor, new (memory) SharedRun{}};
    }();
    return shared;
}

// In the forked child: only calls that are safe between fork and exec.
[[noreturn]] void ExecMuslProgram(int sharedDescriptor) {
    const char* path = MuslProgramPath();
    if (sharedDescriptor == WorldDescriptor) {
        ::fcntl(WorldDescriptor, F_SETFD, 0);
    } else if (::dup2(sharedDescriptor, WorldDescriptor) < 0) {
        ::_exit(ForeignRecordExit);
    }
    char* const arguments[] = {const_cast<char*>(path), nullptr};
    ::execv(path, arguments);
    ::_exit(ForeignRecordExit);
}

Outcome Read(const SharedReport& report, int status) {
    if (WIFSIGNALED(status)) {
        return OutcomeOf(report, -1, false, "signal " + std::to_string(WTERMSIG(status)) + " ended it");
    }
    const int code = WEXITSTATUS(status);
    if (code == ReturnedExit) return OutcomeOf(report, code, false, "the main flow returned");
    if (code == ForeignRecordExit) {
        return OutcomeOf(report, code, false,
                         std::string("the program could not take its world: build ") + MuslProgramPath() +
                             " again from these sources");
    }
    return OutcomeOf(report, code, true, "");
}

}  // namespace

const char* MuslProgramPath() { return SEGMENTS_INJECTION_MUSL_PROGRAM; }

bool MuslProgramExists() { return MuslProgramPath()[0] != '\0' && ::access(MuslProgramPath(), X_OK) == 0; }

Outcome RunProgram(const World& world, Form form) {
    const SharedMemory& shared = Shared();
    SharedRun& run = *shared.run;
    run.magic = SharedRunMagic;
    run.size = sizeof(SharedRun);
    run.world = world;
    run.report = SharedReport{};
    std::fflush(nullptr);  // nothing buffered in this process is written twice
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
        if (form == Form::MuslProgram) ExecMuslProgram(shared.descriptor);
        RunServed(run);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) std::abort();
    }
    return Read(run.report, status);
}

}  // namespace injection
