// The system calls of the POSIX handle layer over an injection::World, in
// place of platform/posix/system_calls.cpp: the test and the musl program
// link the layer without its real calls (segments_platform_posix_handles).
// The one definition for both: it uses nothing of the C++ library but its
// headers, as the musl program links none of it.
#include "tests/injection/injected_system_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/main_flow.h"
#include "platform/posix/system_calls.h"
#include "tests/injection/world_service.h"

namespace injection {
namespace {

constexpr int InputDescriptor = 0;
constexpr int OutputDescriptor = 1;
constexpr int DuplicateDescriptor = 3;  // the one duplicate of the output that a run may take

bool duplicateOpen = false;

int FailWith(int code) {
    errno = code;
    return -1;
}

void EndProcess(int code) { ::_exit(code); }

mode_t InputMode() {
    switch (ServedWorld().inputKind) {
        case InputKind::File: return S_IFREG;
        case InputKind::Pipe: return S_IFIFO;
        case InputKind::Terminal: return S_IFCHR;
    }
    return S_IFREG;
}

}  // namespace

void RunServed(SharedRun& run) {
    ServeWorld(run.world, run.report, EndProcess);
    duplicateOpen = false;
    ::alarm(AlarmSeconds);
    app::RunMainFlow();
    ::_exit(ReturnedExit);  // the main flow ends the process itself
}

}  // namespace injection

namespace platform::posix {

using injection::Is;
using injection::Misbehaviour;

ssize_t ReadCall(int descriptor, void* buffer, size_t capacity) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Read);
    if (descriptor != injection::InputDescriptor) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    return static_cast<ssize_t>(injection::DeliverInput(buffer, capacity, fault));
}

ssize_t WriteCall(int descriptor, const void* bytes, size_t count) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Write);
    injection::RecordWriteStart();
    if (descriptor != injection::OutputDescriptor || injection::OutputClosed()) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    return static_cast<ssize_t>(injection::TakeOutput(bytes, count, fault));
}

int FileStatusCall(int descriptor, struct stat* info) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::DeviceQuery);
    const bool isOutput = descriptor == injection::OutputDescriptor && !injection::OutputClosed();
    if (descriptor != injection::InputDescriptor && !isOutput) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    *info = {};
    if (isOutput) {
        info->st_mode = injection::ServedWorld().outputIsCharacterDevice ? S_IFCHR : S_IFREG;
    } else {
        info->st_mode = injection::InputMode();
    }
    return 0;
}

int CloseCall(int descriptor) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Close);
    // The descriptor is gone even when close reports a failure.
    if (descriptor == injection::DuplicateDescriptor && injection::duplicateOpen) {
        injection::duplicateOpen = false;
    } else if (descriptor == injection::OutputDescriptor && !injection::OutputClosed()) {
        injection::CloseOutput();
    } else {
        return injection::FailWith(EBADF);
    }
    return Is(fault, Misbehaviour::Fail) ? injection::FailWith(fault->errorCode) : 0;
}

int DuplicateCall(int descriptor) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Duplicate);
    if (descriptor != injection::OutputDescriptor || injection::OutputClosed()) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    if (injection::duplicateOpen) return injection::FailWith(EMFILE);
    injection::duplicateOpen = true;
    return injection::DuplicateDescriptor;
}

}  // namespace platform::posix
