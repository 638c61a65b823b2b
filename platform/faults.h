// Processor faults on the main thread: the platform catches them and hands
// them to one handler, in the fault codes of the Win32 exception table
// (0xC0000005 access violation and so on) whatever the operating system.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint32_t FaultAccessViolation = 0xC0000005;
inline constexpr std::uint32_t FaultArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t FaultFloatDenormalOperand = 0xC000008D;
inline constexpr std::uint32_t FaultFloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t FaultFloatInexactResult = 0xC000008F;
inline constexpr std::uint32_t FaultFloatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t FaultFloatOverflow = 0xC0000091;
inline constexpr std::uint32_t FaultFloatStackCheck = 0xC0000092;
inline constexpr std::uint32_t FaultFloatUnderflow = 0xC0000093;
inline constexpr std::uint32_t FaultIntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t FaultIntegerOverflow = 0xC0000095;
inline constexpr std::uint32_t FaultPrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t FaultStackOverflow = 0xC00000FD;
inline constexpr std::uint32_t FaultControlCExit = 0xC000013A;
inline constexpr std::uint32_t FaultIllegalInstruction = 0xC000001D;

// Runs on the faulting thread once the platform has taken the fault up; it
// does not return. `location` is the faulting instruction as CodeLocation
// gives it.
using FaultHandler = void (*)(std::uint32_t faultCode, std::uint32_t location);

// From Install until Remove, every processor fault of this thread reaches
// `handler`, also one that happens while the handler itself runs.
void InstallFaultHandler(FaultHandler handler);
void RemoveFaultHandler();

// Hands a fault that software detected (an emulated floating-point
// exception) to the installed handler, exactly as a processor fault would
// arrive; without a handler the process ends as the OS ends faulting ones.
[[noreturn]] void RaiseFault(std::uint32_t faultCode, std::uint32_t location);

}  // namespace platform
