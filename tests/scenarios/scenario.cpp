#include "tests/scenarios/scenario.h"

#include <cstddef>
#include <cstdint>

#include "platform/machine_config.h"
#include "platform/platform.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "tests/support/program_arguments.h"

namespace scenario {
namespace {

std::uint32_t configuredMaskValue = 0;

std::uint32_t JapaneseKeyboard(int which) { return which == 0 ? 7 : 0x0D00; }

bool ReadConfiguredValue(const char*, const char* valueName, std::uint32_t* value) {
    if (!test_support::ArgumentIs(valueName, runtime::FpuMaskValueName)) return false;
    *value = configuredMaskValue;
    return true;
}

bool ReadMachineValue(const char* keyPath, const char* valueName, std::uint32_t* value) {
    return platform::SystemMachineQueries().readMachineDword(keyPath, valueName, value);
}

const platform::MachineQueries ConfiguredMachine{JapaneseKeyboard, ReadConfiguredValue};
const platform::MachineQueries MachineWithItsOwnValue{JapaneseKeyboard, ReadMachineValue};

}  // namespace

void Start(const runtime::UnitTable& table) {
    runtime::ConsoleApplication = 1;
    runtime::StartProgram(table);
}

void UseFpuMaskValue(std::uint32_t fpuMaskValue) {
    configuredMaskValue = fpuMaskValue;
    runtime::UseMachineQueries(ConfiguredMachine);
}

void UseMachineFpuMaskValue() { runtime::UseMachineQueries(MachineWithItsOwnValue); }

void StartWithFpuMaskValue(std::uint32_t fpuMaskValue) {
    UseFpuMaskValue(fpuMaskValue);
    Start();
}

void Trace(std::string_view text) {
    platform::WriteBytes(platform::StandardHandle(platform::StandardStream::Error),
                         reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()));
}

namespace {

// Read through volatile objects, so that the compiler knows neither value.
void* volatile nullTarget = nullptr;
volatile std::uint32_t zeroDivisor = 0;
// Deeper than any stack allows.
volatile std::uint32_t deepestLevel = 0xFFFFFFFF;

// A frame that stays in use after the call, so that the recursion can be
// neither a loop nor a tail call; it ends only when the stack runs out.
[[gnu::noinline]] std::uint32_t NextLevel(std::uint32_t depth) {
    if (depth == deepestLevel) return 0;
    volatile std::uint8_t frame[512];
    frame[depth % sizeof frame] = static_cast<std::uint8_t>(depth);
    const std::uint32_t below = NextLevel(depth + 1);
    frame[0] = static_cast<std::uint8_t>(below);
    return frame[depth % sizeof frame];
}

// A stack overflow whose faulting access lies further below the stack's
// top than the stack's limit reaches from where the fault handler was
// installed, a little below the top (under the arguments, the environment
// and a random offset), while the system measures the limit from the top
// itself. A small frame faults within a page of the system's limit, above
// the handler's. These frames are of 512 KiB, each touched first at its
// lowest byte, and begin 64 KiB below the handler's mark: where the limit is
// a multiple of 512 KiB (the usual 8 MiB), the frame that crosses it reaches
// some 64 KiB past the handler's limit, and only the guard gap that the
// handler counts as the stack makes the fault a stack overflow.
constexpr std::size_t LargeFrameBytes = std::size_t{512} * 1024;
constexpr std::size_t PadBytes = std::size_t{64} * 1024;

[[gnu::noinline]] std::uint32_t NextLargeLevel(std::uint32_t depth) {
    if (depth == deepestLevel) return 0;
    volatile std::uint8_t frame[LargeFrameBytes];
    frame[0] = static_cast<std::uint8_t>(depth);
    const std::uint32_t below = NextLargeLevel(depth + 1);
    frame[1] = static_cast<std::uint8_t>(below);
    return frame[0];
}

[[gnu::noinline]] std::uint32_t LargeLevelsBelowAPad() {
    volatile std::uint8_t pad[PadBytes];
    pad[0] = 0;
    return NextLargeLevel(0) + pad[0];
}

}  // namespace

// The faulting instructions are written out for x86, where the language
// itself would call them undefined; elsewhere the plain statement stands in.
// In WebAssembly address 0 is ordinary linear memory, so a null write would
// succeed: there the write goes just below the end of the 32-bit address
// space, far past the module's memory, and traps as an invalid access, as a
// null write faults elsewhere.
void WriteThroughNull() {
    void* target = nullTarget;
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("movl $1, (%0)" : : "r"(target) : "memory");  // fault: null write
#elif defined(__wasm__)
    const std::uintptr_t belowTheTop = reinterpret_cast<std::uintptr_t>(target) - sizeof(int);
    *reinterpret_cast<volatile int*>(belowTheTop) = 1;  // fault: null write
#else
    *static_cast<volatile int*>(target) = 1;  // fault: null write
#endif
}

void DivideIntegerByZero() {
    std::uint32_t divisor = zeroDivisor;
#if defined(__x86_64__) || defined(__i386__)
    std::uint32_t quotient = 1, remainder = 0;
    __asm__ volatile("divl %2" : "+a"(quotient), "+d"(remainder) : "r"(divisor));  // fault: integer divide
    zeroDivisor = quotient;
#elif defined(__s390x__)
    // Divide logical: the dividend is the even-odd pair r2:r3, the quotient lands in r3.
    register std::uint32_t remainder __asm__("r2") = 0;
    register std::uint32_t quotient __asm__("r3") = 1;
    __asm__ volatile("dlr %%r2, %2" : "+r"(remainder), "+r"(quotient) : "r"(divisor));  // fault: integer divide
    zeroDivisor = quotient;
#else
    (void)divisor;                            // this processor gives a result instead of a fault
#endif
}

void RecurseWithoutEnd() { zeroDivisor = NextLevel(0); }

void RecurseThroughLargeFrames() { zeroDivisor = LargeLevelsBelowAPad(); }

void RunPrivilegedInstruction() {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("hlt");  // fault: privileged instruction
#endif
}

// Each leaves the x87's register stack as it found it when no fault comes.
void DivideOneByZeroOnX87() {
#if defined(__x86_64__) || defined(__i386__)
    const std::int32_t zero = 0;
    __asm__ volatile("fld1\n\tfidivl %0\n\tfwait\n\tfstp %%st(0)" : : "m"(zero));  // fault: x87 divide
#endif
}

void DivideTwoByThreeOnX87() {
#if defined(__x86_64__) || defined(__i386__)
    const std::int32_t two = 2;
    const std::int32_t three = 3;
    __asm__ volatile("fildl %0\n\tfidivl %1\n\tfwait\n\tfstp %%st(0)" : : "m"(two), "m"(three));  // fault: x87 inexact
#endif
}

}  // namespace scenario
