// A world for one run of the whole program, served by the four system calls
// of the POSIX handle layer (platform/posix/system_calls.h): standard input
// comes from memory, standard output goes into a record that the parent
// process reads after the run, descriptor 1 is a file or a character
// device, and one call of one kind misbehaves.
//
// The counts of calls and the output live in memory shared with the parent,
// so that a run can be made in a child process that ends through the real
// process exit, from a fresh copy of the runtime's state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace injection {

enum class CallKind : std::uint8_t { Read, Write, DeviceQuery, Close };
inline constexpr std::size_t CallKindCount = 4;

enum class Misbehaviour : std::uint8_t {
    Nothing,
    Fail,   // the call fails with `errorCode`
    Short,  // a read delivers, a write takes, half of what it could (at least one byte)
    None,   // a write takes no byte and reports 0
};

struct Fault {
    CallKind kind = CallKind::Read;
    std::uint32_t callNumber = 0;  // the k-th call of `kind`, counted from 1
    Misbehaviour what = Misbehaviour::Nothing;
    int errorCode = 0;
    bool lasting = false;  // the k-th call and every later call of `kind` misbehave
};

struct World {
    const std::uint8_t* input = nullptr;
    std::size_t inputSize = 0;
    bool outputIsCharacterDevice = false;
    Fault fault;
};

// More calls than any run makes by a wide margin: a run that reaches it is
// looping, and ends at once with CallBudgetExit.
inline constexpr std::uint32_t CallBudget = 10000;
inline constexpr int CallBudgetExit = 254;

inline constexpr std::size_t OutputCapacity = 4096;

// What the parent reads after the run.
struct SharedReport {
    std::uint32_t calls[CallKindCount];
    bool callBudgetReached;
    bool outputOverflowed;
    std::uint32_t outputSize;
    std::uint8_t output[OutputCapacity];
};

// Installs the world that the calls of this process serve from now on, with
// the report it fills; both must outlive the run.
void ServeWorld(const World& world, SharedReport& report);

}  // namespace injection
