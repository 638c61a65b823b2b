// The Win32 calls of the handle layer over an injection::World, in place of
// platform/win32/system_calls.cpp: the test links the layer without its real
// calls (segments_platform_win32_handles). The world's handles are values
// that no real handle of this process has; a call on any other handle fails
// as the system's own call fails on a handle that is not open.
#include "tests/injection/injected_win32_calls.h"

#include <windows.h>

#include <csetjmp>

#include "app/main_flow.h"
#include "platform/faults.h"
#include "platform/fpu.h"
#include "platform/win32/system_calls.h"
#include "tests/injection/world_service.h"
#include "tests/memory_platform/process_state.h"

namespace injection {
namespace {

HANDLE const InputHandle = reinterpret_cast<HANDLE>(0x5E60);
HANDLE const OutputHandle = reinterpret_cast<HANDLE>(0x5E64);
HANDLE const ErrorHandle = reinterpret_cast<HANDLE>(0x5E68);

constexpr std::uint16_t AllExceptionsMasked = 0x037F;

// Where the program's exit returns to. The C library's longjmp also unwinds
// the structured-exception frames between the jump and this point (x64:
// through the unwind tables; x86: the FS:[0] chain). None of the program's
// frames holds a handler that acts on an unwind when it exits (its fault
// frame lies above this one, in the process's entry point, and is taken
// out of the chain before the exit), so the jump restores the stack and
// registers.
std::jmp_buf runExit;
RunEnding ending{};

[[noreturn]] void EndRun(int code) {
    ending = {code, false};
    std::longjmp(runExit, 1);
}

// The main flow ends the process itself; should it return, the run ends
// here, told apart from any exit code that the program may pass.
[[noreturn]] void EndReturnedRun() {
    ending = {0, true};
    std::longjmp(runExit, 1);
}

BOOL FailWith(DWORD code) {
    ::SetLastError(code);
    return FALSE;
}

bool IsOutput(HANDLE handle) { return handle == OutputHandle && !OutputClosed(); }

DWORD InputFileType() {
    switch (ServedWorld().inputKind) {
        case InputKind::File: return FILE_TYPE_DISK;
        case InputKind::Pipe: return FILE_TYPE_PIPE;
        case InputKind::Terminal: return FILE_TYPE_CHAR;
    }
    return FILE_TYPE_DISK;
}

platform::StandardStream StreamOf(DWORD which) {
    switch (which) {
        case STD_OUTPUT_HANDLE: return platform::StandardStream::Output;
        case STD_ERROR_HANDLE: return platform::StandardStream::Error;
        default: return platform::StandardStream::Input;
    }
}

}  // namespace

RunEnding RunInThisProcess(const World& world, SharedReport& report) {
    memory_platform::ResetProcessState();
    ServeWorld(world, report, EndRun);
    if (setjmp(runExit) == 0) {
        app::RunMainFlow();
        EndReturnedRun();
    }
    // A run that ended at the call budget left its fault handler installed;
    // and the program leaves the unit as its run-time error left it, where
    // the test's own arithmetic runs with every exception masked.
    platform::RemoveFaultHandler();
    platform::ResetFpu(AllExceptionsMasked);
    return ending;
}

}  // namespace injection

namespace platform::win32 {

using injection::Is;
using injection::Misbehaviour;

HANDLE StandardHandleCall(DWORD which) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::StandardHandle);
    const StandardStream stream = injection::StreamOf(which);
    injection::RecordHandleRequest(stream);
    if (Is(fault, Misbehaviour::Fail)) {
        ::SetLastError(static_cast<DWORD>(fault->errorCode));
        return INVALID_HANDLE_VALUE;
    }
    if (Is(fault, Misbehaviour::None)) return nullptr;
    switch (stream) {
        case StandardStream::Input: return injection::InputHandle;
        case StandardStream::Output: return injection::OutputHandle;
        case StandardStream::Error: return injection::ErrorHandle;
    }
    return nullptr;
}

BOOL ReadFileCall(HANDLE file, void* buffer, DWORD capacity, DWORD* count) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Read);
    *count = 0;
    if (file != injection::InputHandle) return injection::FailWith(ERROR_INVALID_HANDLE);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(static_cast<DWORD>(fault->errorCode));
    *count = static_cast<DWORD>(injection::DeliverInput(buffer, capacity, fault));
    return TRUE;
}

BOOL WriteFileCall(HANDLE file, const void* bytes, DWORD count, DWORD* written) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Write);
    injection::RecordWriteStart();
    *written = 0;
    if (!injection::IsOutput(file)) return injection::FailWith(ERROR_INVALID_HANDLE);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(static_cast<DWORD>(fault->errorCode));
    *written = static_cast<DWORD>(injection::TakeOutput(bytes, count, fault));
    return TRUE;
}

DWORD FileTypeCall(HANDLE file) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::DeviceQuery);
    if (file != injection::InputHandle && !injection::IsOutput(file)) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return FILE_TYPE_UNKNOWN;
    }
    if (Is(fault, Misbehaviour::Fail)) {
        ::SetLastError(static_cast<DWORD>(fault->errorCode));
        return FILE_TYPE_UNKNOWN;
    }
    if (file == injection::InputHandle) return injection::InputFileType();
    return injection::ServedWorld().outputIsCharacterDevice ? FILE_TYPE_CHAR : FILE_TYPE_DISK;
}

BOOL CloseHandleCall(HANDLE handle) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Close);
    // The handle is gone even when the close reports a failure.
    if (!injection::IsOutput(handle)) return injection::FailWith(ERROR_INVALID_HANDLE);
    injection::CloseOutput();
    return Is(fault, Misbehaviour::Fail) ? injection::FailWith(static_cast<DWORD>(fault->errorCode)) : TRUE;
}

void ExitProcessCall(UINT code) { injection::EndRun(static_cast<int>(code)); }

}  // namespace platform::win32
