// The world's side of the injected calls; see world_service.h.
#include "tests/injection/world_service.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace injection {
namespace {

// The state of the one run being served, shared by all the functions below. ServeWorld must set it
// before any other call, since the pointers start out null and are used unchecked. A call is first
// counted by NextCall, and the fault found there is then handed to DeliverInput or TakeOutput,
// which move the bytes and update the report.
const World* world = nullptr;
SharedReport* report = nullptr;
RunEnd runEnd = nullptr;
std::size_t inputServed = 0;
bool outputClosed = false;

// Half of what a call could move, but at least one byte of it.
std::size_t Shortened(std::size_t possible) { return std::max<std::size_t>(1, possible / 2); }

// What a read could deliver now, before any fault: see InputKind.
std::size_t Available() {
    const std::size_t left = world->inputSize - inputServed;
    switch (world->inputKind) {
        case InputKind::File: return left;
        // Pieces are measured from the start of the input, so a read that stops inside a piece is
        // followed by one that gets at most the rest of it.
        case InputKind::Pipe: return std::min<std::size_t>(left, PipePieceSize - inputServed % PipePieceSize);
        case InputKind::Terminal: {
            const void* lineEnd = std::memchr(world->input + inputServed, '\n', left);
            if (lineEnd == nullptr) return left;
            // The line feed belongs to the line: for "ab\ncd" with nothing served it is at offset
            // 2, which gives 3 bytes, and the next read gets the remaining 2.
            return static_cast<std::size_t>(static_cast<const std::uint8_t*>(lineEnd) - world->input) + 1 - inputServed;
        }
    }
    return left;
}

// Keeps what the first transfer that `fault` made misbehave was offered and moved.
void RecordTransfer(const Fault* fault, std::size_t offered, std::size_t moved) {
    if (fault == nullptr) return;
    // The fault's position in the world's list is the index into the report, so `fault` must point
    // into that list, as NextCall's results do.
    Transfer& transfer = report->transferAtFault[fault - world->faults];
    if (transfer.made) return;
    transfer = {true, static_cast<std::uint32_t>(offered), static_cast<std::uint32_t>(moved)};
}

}  // namespace

// Keeps only the addresses and does not clear the report, whose counts must already be zero for a
// new run.
void ServeWorld(const World& served, SharedReport& shared, RunEnd end) {
    world = &served;
    report = &shared;
    runEnd = end;
    inputServed = 0;
    outputClosed = false;
}

const World& ServedWorld() { return *world; }

const Fault* NextCall(CallKind kind) {
    std::uint32_t& count = report->calls[static_cast<std::size_t>(kind)];
    // Counting comes before matching, so the first call of a kind has number 1.
    count += 1;
    std::uint32_t total = 0;
    for (const std::uint32_t calls : report->calls) total += calls;
    if (total > CallBudget) {
        report->callBudgetReached = true;
        runEnd(CallBudgetExit);
        std::abort();  // an end of a run returned
    }
    for (std::uint32_t at = 0; at < world->faultCount && at < MaxFaults; ++at) {
        const Fault& fault = world->faults[at];
        if (fault.kind != kind || fault.what == Misbehaviour::Nothing) continue;
        // With callNumber 3, a lasting fault meets calls 3, 4, 5 and on, any other only call 3.
        // The first match in the list wins, and a later one for the same call is not marked as
        // fired.
        if (fault.lasting ? count >= fault.callNumber : count == fault.callNumber) {
            if (!report->fired[at]) report->inputAtFault[at] = static_cast<std::uint32_t>(inputServed);
            report->fired[at] = true;
            return &fault;
        }
    }
    return nullptr;
}

std::size_t DeliverInput(void* buffer, std::size_t capacity, const Fault* fault) {
    // Only what is taken advances the position, so the part of a line or piece beyond `capacity`
    // stays for the next read.
    const std::size_t offered = std::min(capacity, Available());
    std::size_t take = offered;
    if (Is(fault, Misbehaviour::None)) take = 0;
    // A short read still delivers a byte: a read of 0 is the end of the input.
    if (Is(fault, Misbehaviour::Short) && take > 0) take = Shortened(take);
    RecordTransfer(fault, offered, take);
    std::memcpy(buffer, world->input + inputServed, take);
    inputServed += take;
    return take;
}

void RecordWriteStart() {
    const std::uint32_t number = report->calls[static_cast<std::size_t>(CallKind::Write)];
    // The count already includes this write, so number 1 goes to index 0; before any counted write
    // it would be 0 and the index would wrap round.
    if (number <= RecordedWrites) report->writeStarts[number - 1] = report->outputSize;
}

std::size_t TakeOutput(const void* bytes, std::size_t count, const Fault* fault) {
    std::size_t take = count;
    if (Is(fault, Misbehaviour::None)) take = 0;
    if (Is(fault, Misbehaviour::Short)) take = Shortened(count);
    RecordTransfer(fault, count, take);
    const std::size_t room = OutputCapacity - report->outputSize;
    // The full `take` is still returned, so the program runs on unaware. With room for 10 bytes
    // and 12 taken, 10 are kept, 12 are reported and the flag is set; an exact fit does not set
    // it.
    if (take > room) report->outputOverflowed = true;
    std::memcpy(report->output + report->outputSize, bytes, std::min(take, room));
    report->outputSize += static_cast<std::uint32_t>(std::min(take, room));
    return take;
}

void RecordHandleRequest(platform::StandardStream which) {
    const std::uint32_t number = report->calls[static_cast<std::size_t>(CallKind::StandardHandle)];
    if (number <= RecordedHandleRequests) report->handlesAsked[number - 1] = which;
}

bool OutputClosed() { return outputClosed; }

// Stays set until ServeWorld starts another run; TakeOutput does not look at it, so the caller has
// to ask OutputClosed.
void CloseOutput() { outputClosed = true; }

}  // namespace injection
