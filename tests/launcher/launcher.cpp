// Starts a program in an environment that a parent process can impose and
// the program must survive:
//
//   launcher block-fault-signals PROGRAM [ARGS...]
//       SIGSEGV, SIGBUS, SIGFPE and SIGILL blocked, as a mask inherited
//       across exec leaves them.
//   launcher output-takes-nothing PROGRAM [ARGS...]
//       every write to descriptor 1 answers 0 bytes taken and no error, as
//       a device may that neither takes bytes nor says why.
//
// The launcher replaces itself with the program, so that its exit code and
// streams are the program's own. Set-up failures exit with 125.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int SetUpFailed = 125;

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    _exit(SetUpFailed);
}

void BlockFaultSignals() {
    constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : FaultSignals) sigaddset(&blocked, signal);
    if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) Fail("sigprocmask");
}

#if defined(__x86_64__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_I386;
#endif

// write(1, ...) returns 0; every other call, and a write to any other
// descriptor, runs as usual. A call made under another architecture's
// numbering is refused, so that the filter cannot be bypassed by it.
void MakeOutputTakeNothing() {
    constexpr auto Field = [](std::size_t offset) { return static_cast<std::uint32_t>(offset); };
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Field(offsetof(seccomp_data, arch))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Field(offsetof(seccomp_data, nr))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 0, 3),
        // The descriptor's low 32 bits: a descriptor is an int.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Field(offsetof(seccomp_data, args))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, STDOUT_FILENO, 0, 1),
        // An error number of 0: the call returns 0, a count of 0 bytes.
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("prctl(PR_SET_NO_NEW_PRIVS)");
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) Fail("prctl(PR_SET_SECCOMP)");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s block-fault-signals|output-takes-nothing PROGRAM [ARGS...]\n", argv[0]);
        return SetUpFailed;
    }
    if (std::strcmp(argv[1], "block-fault-signals") == 0) {
        BlockFaultSignals();
    } else if (std::strcmp(argv[1], "output-takes-nothing") == 0) {
        MakeOutputTakeNothing();
    } else {
        std::fprintf(stderr, "%s: unknown environment %s\n", argv[0], argv[1]);
        return SetUpFailed;
    }
    execv(argv[2], argv + 2);
    Fail(argv[2]);
}
