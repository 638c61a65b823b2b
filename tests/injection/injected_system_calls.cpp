// The system calls of the POSIX handle layer over an injection::World, in
// place of platform/posix/system_calls.cpp: the test and the musl program
// link the layer without its real calls (segments_platform_posix_handles).
// The one definition for both: it uses nothing of the C++ library but its
// headers, as the musl program links none of it.
#include "tests/injection/injected_system_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/main_flow.h"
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

// Counts the call and gives the fault that it meets, if any.
const Fault* NextCall(CallKind kind) {
    std::uint32_t& count = report->calls[static_cast<std::size_t>(kind)];
    count += 1;
    std::uint32_t total = 0;
    for (const std::uint32_t calls : report->calls) total += calls;
    if (total > CallBudget) {
        report->callBudgetReached = true;
        ::_exit(CallBudgetExit);
    }
    for (std::uint32_t at = 0; at < world->faultCount && at < MaxFaults; ++at) {
        const Fault& fault = world->faults[at];
        if (fault.kind != kind || fault.what == Misbehaviour::Nothing) continue;
        if (fault.lasting ? count >= fault.callNumber : count == fault.callNumber) {
            report->fired[at] = true;
            return &fault;
        }
    }
    return nullptr;
}

bool Is(const Fault* fault, Misbehaviour what) { return fault != nullptr && fault->what == what; }

int FailWith(int code) {
    errno = code;
    return -1;
}

// Half of what a call could move, but at least one byte of it.
std::size_t Shortened(std::size_t possible) { return std::max<std::size_t>(1, possible / 2); }

// What a read could deliver now, before any fault: see InputKind.
std::size_t Available() {
    const std::size_t left = world->inputSize - inputServed;
    switch (world->inputKind) {
        case InputKind::File: return left;
        case InputKind::Pipe: return std::min<std::size_t>(left, PipePieceSize - inputServed % PipePieceSize);
        case InputKind::Terminal: {
            const void* lineEnd = std::memchr(world->input + inputServed, '\n', left);
            if (lineEnd == nullptr) return left;
            return static_cast<std::size_t>(static_cast<const std::uint8_t*>(lineEnd) - world->input) + 1 - inputServed;
        }
    }
    return left;
}

mode_t InputMode() {
    switch (world->inputKind) {
        case InputKind::File: return S_IFREG;
        case InputKind::Pipe: return S_IFIFO;
        case InputKind::Terminal: return S_IFCHR;
    }
    return S_IFREG;
}

void RecordWriteStart() {
    const std::uint32_t number = report->calls[static_cast<std::size_t>(CallKind::Write)];
    if (number <= RecordedWrites) report->writeStarts[number - 1] = report->outputSize;
}

}  // namespace

void ServeWorld(const World& served, SharedReport& shared) {
    world = &served;
    report = &shared;
    inputServed = 0;
    outputClosed = false;
    duplicateOpen = false;
}

void RunServed(SharedRun& run) {
    ServeWorld(run.world, run.report);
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
    std::size_t take = std::min(capacity, injection::Available());
    // A short read still delivers a byte: a read of 0 is the end of the input.
    if (Is(fault, Misbehaviour::Short) && take > 0) take = injection::Shortened(take);
    std::memcpy(buffer, injection::world->input + injection::inputServed, take);
    injection::inputServed += take;
    return static_cast<ssize_t>(take);
}

ssize_t WriteCall(int descriptor, const void* bytes, size_t count) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Write);
    injection::RecordWriteStart();
    if (descriptor != injection::OutputDescriptor || injection::outputClosed) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    if (Is(fault, Misbehaviour::None)) return 0;
    const std::size_t take = Is(fault, Misbehaviour::Short) ? injection::Shortened(count) : count;
    injection::SharedReport& report = *injection::report;
    const std::size_t room = injection::OutputCapacity - report.outputSize;
    if (take > room) report.outputOverflowed = true;
    std::memcpy(report.output + report.outputSize, bytes, std::min(take, room));
    report.outputSize += static_cast<std::uint32_t>(std::min(take, room));
    return static_cast<ssize_t>(take);
}

int FileStatusCall(int descriptor, struct stat* info) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::DeviceQuery);
    const bool isOutput = descriptor == injection::OutputDescriptor && !injection::outputClosed;
    if (descriptor != injection::InputDescriptor && !isOutput) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    *info = {};
    if (isOutput) {
        info->st_mode = injection::world->outputIsCharacterDevice ? S_IFCHR : S_IFREG;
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
    } else if (descriptor == injection::OutputDescriptor && !injection::outputClosed) {
        injection::outputClosed = true;
    } else {
        return injection::FailWith(EBADF);
    }
    return Is(fault, Misbehaviour::Fail) ? injection::FailWith(fault->errorCode) : 0;
}

int DuplicateCall(int descriptor) {
    const injection::Fault* fault = injection::NextCall(injection::CallKind::Duplicate);
    if (descriptor != injection::OutputDescriptor || injection::outputClosed) return injection::FailWith(EBADF);
    if (Is(fault, Misbehaviour::Fail)) return injection::FailWith(fault->errorCode);
    if (injection::duplicateOpen) return injection::FailWith(EMFILE);
    injection::duplicateOpen = true;
    return injection::DuplicateDescriptor;
}

}  // namespace platform::posix
