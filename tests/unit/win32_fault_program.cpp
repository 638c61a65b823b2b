// A program for the fault tests of the Win32 layer: it starts the runtime as
// the real program does, then runs the scenario named by its argument, which
// ends in a processor fault. Before the fault it writes the fault's expected
// code location on standard error, as eight hexadecimal digits. It is
// built as the program is, without the C library.
#include <cstdint>
#include <string_view>

#include "platform/machine_config.h"
#include "platform/platform.h"
#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"
#include "tests/support/program_arguments.h"
#include "tests/support/win32/test_support.h"
#include "textio/writer.h"

// Each fault site is an instruction at a label of its own, so that the
// location the message names can be checked exactly.
extern "C" {
void LoadFromAddressZero();
extern const char LoadFromAddressZeroSite[];
void DivideOneByZero();
extern const char DivideOneByZeroSite[];
void DivideTwoByThree();
extern const char DivideTwoByThreeSite[];
void DivideIntegerByZero();
extern const char DivideIntegerByZeroSite[];
void Halt();
extern const char HaltSite[];
}

#if defined(__x86_64__)
// Leaf code that leaves the stack pointer alone, so that the system can
// unwind it without a table entry; its x87 operands are constants.
__asm__(
    "    .section .rdata,\"dr\"\n"
    "FaultProgramZero:\n"
    "    .long 0\n"
    "FaultProgramTwo:\n"
    "    .long 2\n"
    "FaultProgramThree:\n"
    "    .long 3\n"
    "    .text\n"
    "LoadFromAddressZero:\n"
    "    xorl %eax, %eax\n"
    "LoadFromAddressZeroSite:\n"
    "    movl (%rax), %eax\n"
    "    ret\n"
    // 1 / 0 on the x87; the fault arrives at the next waiting instruction.
    "DivideOneByZero:\n"
    "    fld1\n"
    "DivideOneByZeroSite:\n"
    "    fidivl FaultProgramZero(%rip)\n"
    "    fwait\n"
    "    fstp %st(0)\n"
    "    ret\n"
    // 2 / 3 on the x87: an inexact result.
    "DivideTwoByThree:\n"
    "    fildl FaultProgramTwo(%rip)\n"
    "DivideTwoByThreeSite:\n"
    "    fidivl FaultProgramThree(%rip)\n"
    "    fwait\n"
    "    fstp %st(0)\n"
    "    ret\n"
    "DivideIntegerByZero:\n"
    "    xorl %ecx, %ecx\n"
    "    movl $1, %eax\n"
    "    cltd\n"
    "DivideIntegerByZeroSite:\n"
    "    idivl %ecx\n"
    "    ret\n"
    "Halt:\n"
    "HaltSite:\n"
    "    hlt\n"
    "    ret\n"
    "    .globl LoadFromAddressZero, LoadFromAddressZeroSite, DivideOneByZero, DivideOneByZeroSite\n"
    "    .globl DivideTwoByThree, DivideTwoByThreeSite, DivideIntegerByZero, DivideIntegerByZeroSite\n"
    "    .globl Halt, HaltSite\n");
#else
__asm__(
    "    .text\n"
    "_LoadFromAddressZero:\n"
    "_LoadFromAddressZeroSite:\n"
    "    movl 0, %eax\n"
    "    ret\n"
    // 1 / 0 on the x87; the fault arrives at the next waiting instruction.
    "_DivideOneByZero:\n"
    "    pushl $0\n"
    "    fld1\n"
    "_DivideOneByZeroSite:\n"
    "    fidivl (%esp)\n"
    "    fwait\n"
    "    fstp %st(0)\n"
    "    addl $4, %esp\n"
    "    ret\n"
    // 2 / 3 on the x87: an inexact result.
    "_DivideTwoByThree:\n"
    "    pushl $3\n"
    "    pushl $2\n"
    "    fildl (%esp)\n"
    "_DivideTwoByThreeSite:\n"
    "    fidivl 4(%esp)\n"
    "    fwait\n"
    "    fstp %st(0)\n"
    "    addl $8, %esp\n"
    "    ret\n"
    "_DivideIntegerByZero:\n"
    "    pushl %ebx\n"
    "    xorl %ebx, %ebx\n"
    "    movl $1, %eax\n"
    "    cltd\n"
    "_DivideIntegerByZeroSite:\n"
    "    idivl %ebx\n"
    "    popl %ebx\n"
    "    ret\n"
    "_Halt:\n"
    "_HaltSite:\n"
    "    hlt\n"
    "    ret\n"
    "    .globl _LoadFromAddressZero, _LoadFromAddressZeroSite, _DivideOneByZero, _DivideOneByZeroSite\n"
    "    .globl _DivideTwoByThree, _DivideTwoByThreeSite, _DivideIntegerByZero, _DivideIntegerByZeroSite\n"
    "    .globl _Halt, _HaltSite\n");
#endif

namespace {

void AnnounceFaultAt(const char* site) {
    constexpr int Digits = 8;
    std::uint8_t text[Digits];
    std::uint32_t location = platform::CodeLocation(site);
    for (int i = Digits - 1; i >= 0; --i, location >>= 4) {
        text[i] = static_cast<std::uint8_t>("0123456789ABCDEF"[location & 0xF]);
    }
    platform::WriteBytes(platform::StandardHandle(platform::StandardStream::Error), text, Digits);
}

void Say(std::string_view text) {
    textio::WriteString(textio::StandardOutput, text.data(), static_cast<std::int32_t>(text.size()), 0);
}

// Machines with the keyboard that reads the registry; the mask comes from a
// stand-in value or from the real registry.
std::uint32_t JapaneseKeyboard(int which) { return which == 0 ? 7 : 0x0D00; }
bool MaskNone(const char*, const char*, std::uint32_t* value) { return *value = 0, true; }
bool MaskAll(const char*, const char*, std::uint32_t* value) { return *value = 0x3F, true; }
bool FromRegistry(const char* key, const char* name, std::uint32_t* value) {
    return platform::SystemMachineQueries().readMachineDword(key, name, value);
}
const platform::MachineQueries UnmaskedMachine{JapaneseKeyboard, MaskNone};
const platform::MachineQueries MaskedMachine{JapaneseKeyboard, MaskAll};
const platform::MachineQueries RegistryMachine{JapaneseKeyboard, FromRegistry};

void FaultWhileFinalising() {
    AnnounceFaultAt(DivideOneByZeroSite);
    DivideOneByZero();
}
const runtime::UnitEntry UnitsWithFaultingFinalisation[] = {
    {runtime::RuntimeInitialisation, runtime::RuntimeFinalisation},
    {nullptr, FaultWhileFinalising},
};
const runtime::UnitTable FaultingFinalisationTable{2, UnitsWithFaultingFinalisation};

void SayCleanedUp() { Say("cleaned up;"); }
void AccessViolation() {
    AnnounceFaultAt(LoadFromAddressZeroSite);
    LoadFromAddressZero();
}

bool Is(const char* scenario, const char* name) { return test_support::ArgumentIs(scenario, name); }

}  // namespace

int main(int argc, char** argv) {
    const char* scenario = argc > 1 ? argv[1] : "";
    if (Is(scenario, "inexact-unmasked")) runtime::UseMachineQueries(UnmaskedMachine);
    if (Is(scenario, "all-masked")) runtime::UseMachineQueries(MaskedMachine);
    if (Is(scenario, "registry-mask")) runtime::UseMachineQueries(RegistryMachine);
    runtime::ConsoleApplication = 1;
    runtime::StartProgram(Is(scenario, "fault-while-finalising") ? FaultingFinalisationTable
                                                                 : runtime::ProgramUnitTable);

    if (Is(scenario, "access-violation") || Is(scenario, "fault-while-finalising")) {
        Say("waiting output");
        AnnounceFaultAt(LoadFromAddressZeroSite);
        LoadFromAddressZero();
    } else if (Is(scenario, "fault-inside-inner-frame")) {
        platform::testing::RunInsideCleanupFrame(AccessViolation, SayCleanedUp);
    } else if (Is(scenario, "debugger-attached")) {
        platform::testing::PretendADebuggerIsAttached();
        Say("waiting output");
        AccessViolation();
    } else if (Is(scenario, "x87-divide-by-zero")) {
        AnnounceFaultAt(DivideOneByZeroSite);
        DivideOneByZero();
    } else if (Is(scenario, "inexact-unmasked") || Is(scenario, "registry-mask")) {
        AnnounceFaultAt(DivideTwoByThreeSite);
        DivideTwoByThree();
    } else if (Is(scenario, "all-masked")) {
        DivideOneByZero();
        Say("no fault");
    } else if (Is(scenario, "integer-divide-by-zero")) {
        AnnounceFaultAt(DivideIntegerByZeroSite);
        DivideIntegerByZero();
    } else if (Is(scenario, "privileged-instruction")) {
        AnnounceFaultAt(HaltSite);
        Halt();
    }
    runtime::EndProgram();
}
