// Processor faults on POSIX: signal handlers on an alternate stack (so that a
// stack overflow is caught too) translate each signal and its si_code into
// the fault code of the Win32 table and hand it to the installed handler.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/faults.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr int CaughtSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Room for the handler and everything it runs to end the process, which is
// written so that it needs little stack.
alignas(16) unsigned char alternateStack[64 * 1024];

FaultHandler installedHandler = nullptr;
// Set when the handler first takes a fault up; the run then ends.
volatile std::sig_atomic_t takingUpFault = 0;
std::uintptr_t stackTop = 0;  // an address near the top of the main stack
// The environment's array of pointers, which the kernel puts at the top of
// the main stack above every frame: from any frame of the program up to it
// the stack is mapped.
std::uintptr_t stackEnd = 0;
std::uintptr_t stackReserve = 0;  // how far the stack may grow below it

// The address of the instruction that the signal interrupted, from the
// processor's registers as the kernel saved them. A processor not named here
// stops the build: its faults would have no location.
std::uintptr_t InstructionPointer(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.pc);
#elif defined(__arm__)
    // The instruction's own address: whether it is Thumb code is a bit of
    // the status register (arm_cpsr), not of this address.
    return static_cast<std::uintptr_t>(context.uc_mcontext.arm_pc);
#elif defined(__riscv) && __riscv_xlen == 64
    return static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[0]);  // the pc stands where x0 would
#elif defined(__powerpc64__)
    constexpr int NextInstructionPointer = 32;  // NIP, after the 32 general registers
    return static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[NextInstructionPointer]);
#elif defined(__s390x__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.psw.addr);
#else
#error "no program counter known for this processor: name where its signal context keeps it"
#endif
}

// A signal that a process sent (kill, tkill, sigqueue) carries an si_code of
// 0 or less; one that the processor raised, a positive one (SI_KERNEL too).
// Only a raised one has a fault address: in a sent one the same words hold
// the sender's process and user ids.
bool WasSent(const siginfo_t& info) { return info.si_code <= 0; }

// Where the fault of a signal that the processor raised lies. On IBM Z the
// saved program status word of an operation or data exception (SIGILL,
// SIGFPE) already points past the faulting instruction, whose length the
// kernel knows: there the instruction's own address is the one the kernel
// puts in si_addr. An access fault (SIGSEGV) is reported at the
// instruction itself, whose si_addr is the data address instead.
std::uintptr_t FaultingInstruction(int signal, const siginfo_t& info, const ucontext_t& context) {
#if defined(__s390x__)
    if (signal == SIGILL || signal == SIGFPE) return reinterpret_cast<std::uintptr_t>(info.si_addr);
#else
    (void)signal;
    (void)info;
#endif
    return InstructionPointer(context);
}

// The program's own code, from the start of its image to the end of its
// text, as the linker marks them. Weak: a linker that marks neither leaves
// both null, and every address then counts as the program's.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" __attribute__((weak)) const char __executable_start[];
extern "C" __attribute__((weak)) const char etext[];
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

bool InProgramText(std::uintptr_t address) {
    const auto start = reinterpret_cast<std::uintptr_t>(__executable_start);
    const auto end = reinterpret_cast<std::uintptr_t>(etext);
    return start == 0 || end == 0 || (address >= start && address < end);
}

// The stack pointer of the code that the signal interrupted.
std::uintptr_t StackPointer(const ucontext_t& context) {
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_UESP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.sp);
#elif defined(__arm__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.arm_sp);
#elif defined(__riscv) && __riscv_xlen == 64
    return static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[2]);  // sp is x2
#elif defined(__powerpc64__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[1]);  // r1
#elif defined(__s390x__)
    constexpr int StackRegister = 15;
    return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[StackRegister]);
#else
#error "no stack pointer known for this processor: name where its signal context keeps it"
#endif
}

// The register that holds the return address of the latest call, on the
// processors that keep it in one; 0 elsewhere.
std::uintptr_t LinkRegister(const ucontext_t& context) {
#if defined(__aarch64__)
    constexpr int Link = 30;
    return static_cast<std::uintptr_t>(context.uc_mcontext.regs[Link]);
#elif defined(__arm__)
    return static_cast<std::uintptr_t>(context.uc_mcontext.arm_lr) & ~std::uintptr_t{1};  // no Thumb bit
#elif defined(__riscv)
    return static_cast<std::uintptr_t>(context.uc_mcontext.__gregs[1]);  // ra is x1
#elif defined(__powerpc64__)
    constexpr int Link = 36;  // LNK, after NIP, MSR, ORIG_GPR3 and CTR
    return static_cast<std::uintptr_t>(context.uc_mcontext.gp_regs[Link]);
#elif defined(__s390x__)
    constexpr int Link = 14;
    return static_cast<std::uintptr_t>(context.uc_mcontext.gregs[Link]);
#else
    (void)context;
    return 0;
#endif
}

// Whether an address lies in the room of the main stack below `top`, down
// to the most it may grow.
bool OnMainStack(std::uintptr_t address, std::uintptr_t top) {
    // The guard gap below the stack's limit counts as the stack too.
    constexpr std::uintptr_t GuardGap = std::uintptr_t{1024} * 1024;
    const std::uintptr_t lowest = stackTop > stackReserve + GuardGap ? stackTop - stackReserve - GuardGap : 0;
    return address < top && address >= lowest;
}

// The return address into the program of the code that the signal
// interrupted, when that code is not the program's own: a system call
// entered through the kernel's vDSO (as every i386 one is) or a shared
// library's, which lie outside the program file and move from run to run.
// Where the processor keeps the return address of the latest call in a
// register and it points into the program, that is it; otherwise it is the
// nearest word on the stack that does, searched no higher than the
// environment's array at the top of the main stack. 0 when none is found.
std::uintptr_t ReturnIntoProgram(const ucontext_t& context) {
    const std::uintptr_t link = LinkRegister(context);
    if (link != 0 && InProgramText(link)) return link;
    const std::uintptr_t stack = StackPointer(context);
    if (!OnMainStack(stack, stackEnd)) return 0;
    for (std::uintptr_t at = stack; at + sizeof(std::uintptr_t) <= stackEnd; at += sizeof(std::uintptr_t)) {
        std::uintptr_t word = 0;
        std::memcpy(&word, reinterpret_cast<const void*>(at), sizeof word);
        if (InProgramText(word)) return word;
    }
    return 0;
}

// Where a sent signal found the program: the instruction it interrupted,
// or the return into the program from code that is not the program's.
std::uintptr_t InterruptedInstruction(const ucontext_t& context) {
    const std::uintptr_t at = InstructionPointer(context);
    if (InProgramText(at)) return at;
    const std::uintptr_t back = ReturnIntoProgram(context);
    return back != 0 ? back : at;
}

// An x87 exception is reported at the next floating-point instruction; the
// x87 itself remembers the instruction that raised it. Its status word
// shows whether the fault is the x87's at all (exception summary set):
// an SSE fault is reported at the faulting instruction, and
// the remembered x87 instruction is then an older one.
// The 64-bit state is the FXSAVE image; the 32-bit one starts with the
// FSAVE image's words, whose instruction pointer is the offset ipoff (user
// code's segment starts at 0).
std::uintptr_t FloatingPointInstruction(const ucontext_t& context) {
    constexpr unsigned X87ExceptionSummary = 0x0080;
#if defined(__x86_64__)
    const auto* state = context.uc_mcontext.fpregs;
    if (state != nullptr && (state->swd & X87ExceptionSummary) != 0 && state->rip != 0) {
        return static_cast<std::uintptr_t>(state->rip);
    }
#elif defined(__i386__)
    const auto* state = context.uc_mcontext.fpregs;
    if (state != nullptr && (state->sw & X87ExceptionSummary) != 0 && state->ipoff != 0) {
        return static_cast<std::uintptr_t>(state->ipoff);
    }
#else
    (void)X87ExceptionSummary;
#endif
    return InstructionPointer(context);
}

// A fault address in the main stack's room is the stack running out.
bool IsStackOverflow(std::uintptr_t address) { return OnMainStack(address, stackTop); }

// Instructions that only the kernel may run; on x86 they raise a general
// protection fault, which arrives as SIGSEGV from the kernel.
bool IsPrivilegedInstruction(std::uintptr_t at) {
#if defined(__x86_64__) || defined(__i386__)
    if (at == 0) return false;
    const auto* code = reinterpret_cast<const unsigned char*>(at);
    // A table of opcode bytes, each line named by its comment: the bytes are
    // the instructions' own encoding, and the lines group them as the comments do.
    // NOLINTBEGIN(readability-magic-numbers)
    // clang-format off
    switch (code[0]) {
        case 0xF4: case 0xFA: case 0xFB:              // hlt, cli, sti
        case 0xE4: case 0xE5: case 0xE6: case 0xE7:   // in, out with an immediate port
        case 0xEC: case 0xED: case 0xEE: case 0xEF:   // in, out through dx
            return true;
        case 0x0F:
            switch (code[1]) {
                case 0x06: case 0x08: case 0x09: case 0x30: case 0x32:  // clts, invd, wbinvd, wrmsr, rdmsr
                case 0x20: case 0x21: case 0x22: case 0x23:            // mov to or from control/debug registers
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
        // clang-format on
        // NOLINTEND(readability-magic-numbers)
#else
    (void)at;
    return false;
#endif
}

std::uint32_t SegmentationFaultCode(const siginfo_t& info, std::uintptr_t instruction) {
    if (WasSent(info)) return FaultAccessViolation;  // no fault address: the sender's ids stand there
    if (info.si_code == SI_KERNEL && IsPrivilegedInstruction(instruction)) return FaultPrivilegedInstruction;
    if (IsStackOverflow(reinterpret_cast<std::uintptr_t>(info.si_addr))) return FaultStackOverflow;
    return FaultAccessViolation;
}

std::uint32_t FloatingPointFaultCode(int code) {
    switch (code) {
        case FPE_INTDIV: return FaultIntegerDivideByZero;
        case FPE_INTOVF: return FaultIntegerOverflow;
        case FPE_FLTDIV: return FaultFloatDivideByZero;
        case FPE_FLTOVF: return FaultFloatOverflow;
        case FPE_FLTUND: return FaultFloatUnderflow;
        case FPE_FLTRES: return FaultFloatInexactResult;
        case FPE_FLTINV: return FaultFloatInvalidOperation;
        case FPE_FLTSUB: return FaultArrayBoundsExceeded;
        default: return 0;  // no row of the table: the handler gives 255
    }
}

sigset_t FaultSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : CaughtSignals) sigaddset(&signals, signal);
    return signals;
}

void UnblockFaultSignals() {
    const sigset_t signals = FaultSignals();
    sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

// Runs with the fault signals blocked (the action's mask), so that no signal
// lands on top of this one before it is known what it is.
void OnSignal(int signal, siginfo_t* info, void* raw) {
    // While the run ends after a fault, a sent signal has no effect: the
    // ending goes on, and a call that the signal interrupted fails with EINTR
    // and is made again. Returning restores the interrupted code's mask, in
    // which they are unblocked, so the next one lands where this one did:
    // however many a flood sends, one at a time stands on the alternate stack.
    if (takingUpFault != 0 && WasSent(*info)) return;
    takingUpFault = 1;
    // A fault inside the ending must come back here, to start the ending over
    // with its number; a fault signal still blocked would kill the process.
    UnblockFaultSignals();
    const auto& context = *static_cast<const ucontext_t*>(raw);
    const bool sent = WasSent(*info);
    std::uintptr_t instruction = sent ? InterruptedInstruction(context) : FaultingInstruction(signal, *info, context);
    std::uint32_t code = 0;
    switch (signal) {
        case SIGSEGV: code = SegmentationFaultCode(*info, instruction); break;
        case SIGBUS: code = FaultAccessViolation; break;
        case SIGFPE:
            code = FloatingPointFaultCode(info->si_code);
            if (!sent && info->si_code != FPE_INTDIV && info->si_code != FPE_INTOVF) {
                instruction = FloatingPointInstruction(context);
            }
            break;
        case SIGILL: code = info->si_code == ILL_PRVOPC ? FaultPrivilegedInstruction : FaultIllegalInstruction; break;
        default: break;
    }
    installedHandler(code, CodeLocation(reinterpret_cast<const void*>(instruction)));
}

// How far the stack may grow below stackTop. Until it is known, the guard
// gap alone counts as the stack, which holds an overflow on a stack so small
// that it ran out before this.
void RecordStackReserve() {
    struct rlimit limit {};
    const bool bounded = getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    constexpr std::uintptr_t UnboundedReserve = std::uintptr_t{1} << 30;  // 1 GiB for an unlimited stack
    stackReserve = bounded ? static_cast<std::uintptr_t>(limit.rlim_cur) : UnboundedReserve;
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
    // The handlers come first: on a small stack, whatever needs room before
    // them could fault with no handler in place. The top of the stack is an
    // address taken without a call.
    unsigned char here = 0;
    stackTop = reinterpret_cast<std::uintptr_t>(&here);
    stackEnd = std::max(stackTop, reinterpret_cast<std::uintptr_t>(environ));
    installedHandler = handler;
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    action.sa_mask = FaultSignals();
    for (int signal : CaughtSignals) sigaction(signal, &action, nullptr);
    // Blocked signals survive exec: a parent may have blocked them, and a
    // blocked fault signal kills the process without reaching the handler.
    UnblockFaultSignals();
    RecordStackReserve();
    // The first code location asks the loader where the program lies, under
    // a lock that a fault handler had better not wait for; ask it now. A
    // fault inside that first question asks it again from the handler.
    static_cast<void>(CodeLocation(&installedHandler));
}

void RemoveFaultHandler() {
    for (int signal : CaughtSignals) std::signal(signal, SIG_DFL);
    installedHandler = nullptr;
}

void RaiseFault(std::uint32_t faultCode, std::uint32_t location) {
    if (installedHandler != nullptr) installedHandler(faultCode, location);
    std::signal(SIGFPE, SIG_DFL);
    std::raise(SIGFPE);
    ExitProcess(128 + SIGFPE);
}

}  // namespace platform
