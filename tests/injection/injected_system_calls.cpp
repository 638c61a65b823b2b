// The system calls of the POSIX handle layer over an injection::World, in
// place of platform/posix/system_calls.cpp: the test links the layer without
// its real calls (segments_platform_posix_handles).
#include "tests/injection/injected_system_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix/system_calls.h"

namespace injection {
namespace {

constexpr int InputDescriptor = 0;
constexpr int OutputDescriptor = 1;
constexpr int DuplicateDescriptor = 3;  // the one duplicate of the output that a run may take

const World* world = nullptr;
SharedReport* report = nullptr;
std::size_t inputServed = 0;
bool outputClosed = false;
bool duplicateOpen = false;

// Counts the call and says how it misbehaves.
Misbehaviour NextCall(CallKind kind) {
    std::uint32_t& count = report->calls[static_cast<std::size_t>(kind)];
    count += 1;
    std::uint32_t total = 0;
    for (const std::uint32_t calls : report->calls) total += calls;
    if (total > CallBudget) {
        report->callBudgetReached = true;
        ::_exit(CallBudgetExit);
    }
    const Fault& fault = world->fault;
    if (fault.kind != kind) return Misbehaviour::Nothing;
    const bool hit = fault.lasting ? count >= fault.callNumber : count == fault.callNumber;
    return hit ? fault.what : Misbehaviour::Nothing;
}

int FailWith(int code) {
    errno = code;
    return -1;
}

// Half of what a call could move, but at least one byte of it.
std::size_t Shortened(std::size_t possible) { return std::max<std::size_t>(1, possible / 2); }

}  // namespace

void ServeWorld(const World& served, SharedReport& shared) {
    world = &served;
    report = &shared;
    inputServed = 0;
    outputClosed = false;
    duplicateOpen = false;
}

}  // namespace injection

namespace platform::posix {

using injection::Misbehaviour;

ssize_t ReadCall(int descriptor, void* buffer, size_t capacity) {
    const Misbehaviour what = injection::NextCall(injection::CallKind::Read);
    if (descriptor != injection::InputDescriptor) return injection::FailWith(EBADF);
    if (what == Misbehaviour::Fail) return injection::FailWith(injection::world->fault.errorCode);
    const std::size_t left = injection::world->inputSize - injection::inputServed;
    std::size_t take = std::min(capacity, left);
    // A short read still delivers a byte: a read of 0 is the end of the input.
    if (what == Misbehaviour::Short && take > 0) take = injection::Shortened(take);
    std::memcpy(buffer, injection::world->input + injection::inputServed, take);
    injection::inputServed += take;
    return static_cast<ssize_t>(take);
}

ssize_t WriteCall(int descriptor, const void* bytes, size_t count) {
    const Misbehaviour what = injection::NextCall(injection::CallKind::Write);
    if (descriptor != injection::OutputDescriptor || injection::outputClosed) return injection::FailWith(EBADF);
    if (what == Misbehaviour::Fail) return injection::FailWith(injection::world->fault.errorCode);
    if (what == Misbehaviour::None) return 0;
    const std::size_t take = what == Misbehaviour::Short ? injection::Shortened(count) : count;
    injection::SharedReport& report = *injection::report;
    const std::size_t room = injection::OutputCapacity - report.outputSize;
    if (take > room) report.outputOverflowed = true;
    std::memcpy(report.output + report.outputSize, bytes, std::min(take, room));
    report.outputSize += static_cast<std::uint32_t>(std::min(take, room));
    return static_cast<ssize_t>(take);
}

int FileStatusCall(int descriptor, struct stat* info) {
    const Misbehaviour what = injection::NextCall(injection::CallKind::DeviceQuery);
    const bool open = descriptor == injection::InputDescriptor ||
                      (descriptor == injection::OutputDescriptor && !injection::outputClosed);
    if (!open) return injection::FailWith(EBADF);
    if (what == Misbehaviour::Fail) return injection::FailWith(injection::world->fault.errorCode);
    *info = {};
    const bool character = descriptor == injection::OutputDescriptor && injection::world->outputIsCharacterDevice;
    info->st_mode = character ? S_IFCHR : S_IFREG;
    return 0;
}

int CloseCall(int descriptor) {
    const Misbehaviour what = injection::NextCall(injection::CallKind::Close);
    // The descriptor is gone even when close reports a failure.
    if (descriptor == injection::DuplicateDescriptor && injection::duplicateOpen) {
        injection::duplicateOpen = false;
    } else if (descriptor == injection::OutputDescriptor && !injection::outputClosed) {
        injection::outputClosed = true;
    } else {
        return injection::FailWith(EBADF);
    }
    return what == Misbehaviour::Fail ? injection::FailWith(injection::world->fault.errorCode) : 0;
}

int DuplicateCall(int descriptor) {
    if (descriptor != injection::OutputDescriptor || injection::outputClosed) return injection::FailWith(EBADF);
    if (injection::duplicateOpen) return injection::FailWith(EMFILE);
    injection::duplicateOpen = true;
    return injection::DuplicateDescriptor;
}

}  // namespace platform::posix
