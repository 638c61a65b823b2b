// A WebAssembly module that traps on purpose, after a verdict already waits
// in the buffer of StandardOutput. Its argument names the trap:
// "out-of-bounds", "divide-by-zero", "divide-overflow", "unreachable",
// "remainder-by-zero", "null-function", "before-handler" (a trap before
// start-up installs the fault handler), "call-stack" (WebAssembly's own stack runs out),
// "shadow-stack" (the stack in memory runs out) or "trap-while-ending" (an
// access out of memory, then a division by zero in a unit's finalisation
// while the run ends after it). Each trapping instruction
// stands on the line that carries the comment "trap:" and the trap's name,
// which is where its run-time error must be reported.
#include <cstdint>
#include <string_view>

#include "runtime/run_error.h"
#include "runtime/start_program.h"
#include "runtime/unit_table.h"
#include "textio/writer.h"

namespace {

// Read at run time, so that no operation below is folded away.
volatile std::uintptr_t outsideMemory = 0xFFFFFFF0;
volatile std::int32_t zero = 0;
volatile std::int32_t minusOne = -1;
volatile std::int32_t smallest = INT32_MIN;
volatile std::uint32_t neverLevel = 0xFFFFFFFF;
volatile std::uint32_t sink = 0;
using Procedure = void (*)();
Procedure volatile noProcedure = nullptr;

void WriteOutsideMemory() {
    *reinterpret_cast<volatile std::int32_t*>(outsideMemory) = 1;  // trap: out of bounds
}

void DivideByZero() {
    sink = static_cast<std::uint32_t>(smallest / zero);  // trap: divide by zero
}

void RemainderByZero() {
    sink = static_cast<std::uint32_t>(smallest % zero);  // trap: remainder by zero
}

void DivideOverflow() {
    sink = static_cast<std::uint32_t>(smallest / minusOne);  // trap: divide overflow
}

void ReachUnreachable() {
    __builtin_trap();  // trap: unreachable
}

void CallNullFunction() {
    noProcedure();  // trap: null function
}

// Every level keeps a value across its call and so a frame on
// WebAssembly's own stack, but nothing in memory.
[[gnu::noinline]] std::uint32_t DeeperOnCallStack(std::uint32_t level) {  // trap: call stack
    if (level == neverLevel) return 0;
    const std::uint32_t below = DeeperOnCallStack(level + 1);
    sink = sink + below;
    return below + level;
}

// Every level keeps a block whose address escapes, in the memory stack.
// The first store into a new level's block is the one that leaves memory.
[[gnu::noinline]] std::uint32_t DeeperOnShadowStack(std::uint32_t level) {
    volatile std::uint8_t block[4096];
    block[level % sizeof block] = 1;  // trap: shadow stack
    if (level == neverLevel) return block[0];
    return DeeperOnShadowStack(level + 1) + block[level % sizeof block];
}

void DivideByZeroWhileEnding() {
    sink = static_cast<std::uint32_t>(smallest / zero);  // trap: divide while ending
}

// The runtime's own unit, then one whose finalisation, which runs first,
// traps.
constexpr runtime::UnitEntry UnitsThatTrapWhileEnding[] = {
    {runtime::RuntimeInitialisation, runtime::RuntimeFinalisation},
    {nullptr, DivideByZeroWhileEnding},
};
constexpr runtime::UnitTable TrapWhileEndingTable{2, UnitsThatTrapWhileEnding};

void Trap(std::string_view kind) {
    if (kind == "out-of-bounds") WriteOutsideMemory();
    if (kind == "divide-by-zero") DivideByZero();
    if (kind == "divide-overflow") DivideOverflow();
    if (kind == "remainder-by-zero") RemainderByZero();
    if (kind == "unreachable") ReachUnreachable();
    if (kind == "null-function") CallNullFunction();
    if (kind == "call-stack") sink = DeeperOnCallStack(0);
    if (kind == "shadow-stack") sink = DeeperOnShadowStack(0);
    if (kind == "trap-while-ending") WriteOutsideMemory();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view kind = argc > 1 ? argv[1] : "";
    runtime::ConsoleApplication = 1;
    if (kind == "before-handler") ReachUnreachable();
    runtime::StartProgram(kind == "trap-while-ending" ? TrapWhileEndingTable : runtime::ProgramUnitTable);
    textio::WriteLineEnd(textio::WriteString(textio::StandardOutput, "Yes", 0));
    runtime::CheckIo();
    Trap(kind);
    runtime::EndProgram();
}
