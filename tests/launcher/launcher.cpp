// Starts a program in an environment that a parent process can impose and
// the program must survive:
//
//   launcher ENVIRONMENT[,ENVIRONMENT...] PROGRAM [ARGS...]
//
// with one or more of these environments:
//   block-fault-signals
//       SIGSEGV, SIGBUS, SIGFPE and SIGILL blocked, as a mask inherited
//       across exec leaves them.
//   output-takes-nothing
//       every write to descriptor 1 answers 0 bytes taken and no error, as
//       a device may that neither takes bytes nor says why.
//   close-fails-eio
//       every close fails with EIO, as a network or user-space file system
//       reports a write-back that failed. The filter answers before the
//       kernel runs the call, so the descriptor stays open, where a real
//       failing close would have closed it.
//   descriptor-limit=N
//       at most N descriptors open (ulimit -n N).
//   stack-limit=BYTES
//       a stack of at most BYTES (ulimit -s), or of no limit for
//       "unlimited", starting at the same address in every run: without
//       address randomisation the room that the start-up data (arguments,
//       environment) leaves on it is the same each time.
//   address-space-limit=BYTES
//       at most BYTES of address space (ulimit -v).
//
// PROGRAM is searched on the path when it has no "/" (an emulator that runs
// the program). The launcher replaces itself with the program, so that its exit code and
// streams are the program's own. Set-up failures exit with 125.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#elif defined(__arm__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_ARM;
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_PPC64LE;
#elif defined(__powerpc64__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_PPC64;
#elif defined(__s390x__)
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_S390X;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr std::uint32_t ThisArchitecture = AUDIT_ARCH_RISCV64;
#else
#error "no system-call architecture known for this processor: name its AUDIT_ARCH_ value"
#endif

// The low 32 bits of a 64-bit system-call argument, which the filter loads
// as one word: the word at the lower address on a little-endian machine, the
// one after it on a big-endian one.
constexpr std::size_t LowWordOffset = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? sizeof(std::uint32_t) : 0;

constexpr int AnyDescriptor = -1;

// Makes system call `call` answer `errorNumber` without running, when its
// first argument is `descriptor` (or for every descriptor); an error number
// of 0 makes it return 0. Every other call runs as usual. A call made under
// another architecture's numbering is refused, so that the filter cannot be
// bypassed by it. Filters stack: each one installed applies.
void AnswerCall(std::uint32_t call, int descriptor, std::uint32_t errorNumber) {
    constexpr auto Field = [](std::size_t offset) { return static_cast<std::uint32_t>(offset); };
    // Every unsigned value is at least 0: the comparison that picks any descriptor.
    const std::uint16_t compare = descriptor == AnyDescriptor ? BPF_JGE : BPF_JEQ;
    const auto value = static_cast<std::uint32_t>(descriptor == AnyDescriptor ? 0 : descriptor);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Field(offsetof(seccomp_data, arch))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ThisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Field(offsetof(seccomp_data, nr))),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 3),
        // The descriptor's low 32 bits: a descriptor is an int.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, Field(offsetof(seccomp_data, args) + LowWordOffset)),
        BPF_JUMP(static_cast<std::uint16_t>(BPF_JMP | compare | BPF_K), value, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | errorNumber),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail("prctl(PR_SET_NO_NEW_PRIVS)");
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) Fail("prctl(PR_SET_SECCOMP)");
}

// A limit of `value` bytes, or none for "unlimited".
void Limit(int resource, const char* value) {
    char* end = nullptr;
    const bool unlimited = std::strcmp(value, "unlimited") == 0;
    const unsigned long long asked = unlimited ? 0 : std::strtoull(value, &end, 10);
    // A 32-bit system's limits are 32 bits wide; a larger one is no limit it can set.
    if (!unlimited && (end == value || *end != '\0' || asked >= RLIM_INFINITY)) Fail(value);
    const rlim_t amount = unlimited ? RLIM_INFINITY : static_cast<rlim_t>(asked);
    const struct rlimit limit { amount, amount };
    if (setrlimit(resource, &limit) != 0) Fail("setrlimit");
}

void FixStackAddress() {
    const int current = personality(0xFFFFFFFF);
    if (current == -1 || personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) == -1) {
        Fail("personality");
    }
}

// Imposes one environment, "NAME" or "NAME=VALUE"; false when none has that name.
bool Impose(const char* environment) {
    const char* equals = std::strchr(environment, '=');
    const std::size_t nameLength =
        equals != nullptr ? static_cast<std::size_t>(equals - environment) : std::strlen(environment);
    const auto is = [&](const char* name) {
        return std::strlen(name) == nameLength && std::strncmp(environment, name, nameLength) == 0;
    };
    const char* value = equals != nullptr ? equals + 1 : "";
    if (is("block-fault-signals")) {
        BlockFaultSignals();
    } else if (is("output-takes-nothing")) {
        AnswerCall(SYS_write, STDOUT_FILENO, 0);
    } else if (is("close-fails-eio")) {
        AnswerCall(SYS_close, AnyDescriptor, EIO);
    } else if (is("descriptor-limit")) {
        Limit(RLIMIT_NOFILE, value);
    } else if (is("stack-limit")) {
        Limit(RLIMIT_STACK, value);
        FixStackAddress();
    } else if (is("address-space-limit")) {
        Limit(RLIMIT_AS, value);
    } else {
        return false;
    }
    return true;
}

// Built to stand in front of an emulator (tests/launcher/CMakeLists.txt),
// the launcher starts the emulator's static form in its place: a
// dynamically linked one meets the environment in its own loader first.
const char* ProgramToStart(const char* program) {
#if defined(SEGMENTS_EMULATOR) && defined(SEGMENTS_STATIC_EMULATOR)
    if (std::strcmp(program, SEGMENTS_EMULATOR) == 0) return SEGMENTS_STATIC_EMULATOR;
#endif
    return program;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ENVIRONMENT[,ENVIRONMENT...] PROGRAM [ARGS...]\n", argv[0]);
        return SetUpFailed;
    }
    for (char* environment = std::strtok(argv[1], ","); environment != nullptr;
         environment = std::strtok(nullptr, ",")) {
        if (!Impose(environment)) {
            std::fprintf(stderr, "%s: unknown environment %s\n", argv[0], environment);
            return SetUpFailed;
        }
    }
    execvp(ProgramToStart(argv[2]), argv + 2);  // an emulator in front of the program is found on the path
    Fail(argv[2]);
}
