// The entry point of a program without the C runtime (the linker is told so):
// main runs inside the outermost fault frame with the command line's
// arguments, and its result is the process's exit code. Nothing runs before
// it: the runtime's start-up, called from main, sets up the FPU and the
// fault handler itself.
#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/command_line.h"
#include "platform/win32/fault_frame.h"
#include "platform/win32/static_constructors.h"

// The program's main under its name in the object files, which C++ code may
// not call by its own name.
#if defined(__x86_64__)
extern "C" int ProgramMain(int argc, char** argv) __asm__("main");
#else
extern "C" int ProgramMain(int argc, char** argv) __asm__("_main");
#endif

namespace {

// The static constructors, as the linker lays them out (static_constructors.h).
// The linker's name.
extern "C" const platform::win32::Constructor
    __CTOR_LIST__[];  // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)

// main's arguments, which the entry point splits before it enters the fault frame.
int argumentCount = 0;
char** argumentList = nullptr;

int RunMain() { return ProgramMain(argumentCount, argumentList); }

}  // namespace

extern "C" {

// GCC makes main call __main first, for the start-up code to run the static
// constructors, in the order that the C runtime runs them: the last first.
// None of the runtime's own code has one; a program that does gets them run.
// The name GCC calls.
void __main() {  // NOLINT(bugprone-reserved-identifier,readability-identifier-naming)
    platform::win32::RunStaticConstructors(__CTOR_LIST__);
}

// The system may start a 32-bit process with its stack aligned to 4 bytes only.
// The arguments lie on this function's stack, above the fault frame: a fault
// unwinds the stack to that frame, and the run then ends on the stack below
// it, which must not hold anything that main's callers still read.
[[noreturn, gnu::force_align_arg_pointer]] void ProcessEntryWithFaultFrame() {
    const char* const commandLine = ::GetCommandLineA();
    const platform::win32::ArgumentSpace space = platform::win32::MeasureArguments(commandLine);
    auto* const text = static_cast<char*>(__builtin_alloca(space.textBytes));
    auto* const arguments = static_cast<char**>(__builtin_alloca((space.count + 1) * sizeof(char*)));
    platform::win32::SplitArguments(commandLine, text, arguments);
    argumentCount = static_cast<int>(space.count);
    argumentList = arguments;
    platform::ExitProcess(static_cast<std::uint32_t>(platform::win32::RunInFaultFrame(RunMain)));
}
}
