// A world for one run of the whole program, served by the five system calls
// of the POSIX handle layer (platform/posix/system_calls.h): standard input
// comes from memory, as a regular file, a pipe or a terminal; standard
// output goes into a record that the parent process reads after the run,
// descriptor 1 is a file or a character device; and up to two calls
// misbehave.
//
// The world and the report live together in one record of plain data that
// the parent shares with the run: the run is a child process that ends
// through the real process exit, from a fresh copy of the runtime's state,
// either a fork of the test itself or the musl program that execs with the
// record at WorldDescriptor. Both sides are built from this header, so the
// record holds no pointer and nothing that a C++ library allocates.
#pragma once

#include <cstddef>
#include <cstdint>

namespace injection {

enum class CallKind : std::uint8_t { Read, Write, DeviceQuery, Close, Duplicate };
inline constexpr std::size_t CallKindCount = 5;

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

// What descriptor 0 is. A file gives what is left, up to the capacity; a
// pipe gives at most the rest of the piece its writer put in at once; a
// terminal gives at most one line, up to and including its LF.
enum class InputKind : std::uint8_t { File, Pipe, Terminal };
inline constexpr std::uint32_t PipePieceSize = 7;  // splits numbers and CR LF pairs at every offset

inline constexpr std::size_t InputCapacity = 1024;
inline constexpr std::size_t MaxFaults = 2;

struct World {
    std::uint32_t inputSize = 0;
    std::uint8_t input[InputCapacity] = {};
    InputKind inputKind = InputKind::File;
    bool outputIsCharacterDevice = false;
    std::uint32_t faultCount = 0;
    Fault faults[MaxFaults] = {};  // a call that two faults name misbehaves as the first says
};

// More calls than any run makes by a wide margin: a run that reaches it is
// looping, and ends at once with CallBudgetExit.
inline constexpr std::uint32_t CallBudget = 10000;

inline constexpr std::size_t OutputCapacity = 4096;
inline constexpr std::size_t RecordedWrites = 32;

// What the parent reads after the run.
struct SharedReport {
    std::uint32_t calls[CallKindCount];
    bool fired[MaxFaults];  // the fault's call came, and misbehaved
    bool callBudgetReached;
    bool outputOverflowed;
    std::uint32_t outputSize;
    std::uint32_t writeStarts[RecordedWrites];  // the output's size when the i-th write began
    std::uint8_t output[OutputCapacity];
};

inline constexpr std::uint32_t SharedRunMagic = 0x6A6E6921;

// The record that the parent and the run share.
struct SharedRun {
    std::uint32_t magic;  // SharedRunMagic, and `size` sizeof(SharedRun):
    std::uint32_t size;   // the run was built from this very layout
    World world;
    SharedReport report;
};

// The descriptor at which the musl program finds the shared record: above
// the standard three and the duplicate that the world hands out, so no
// descriptor that the program names is the world's.
inline constexpr int WorldDescriptor = 9;

// Exit codes that the program never gives: a run that looped, a main flow
// that returned instead of ending the process, a record of another layout.
inline constexpr int CallBudgetExit = 254;
inline constexpr int ReturnedExit = 253;
inline constexpr int ForeignRecordExit = 252;

// A run that neither ends nor reaches the call budget (a loop that makes no
// call) is ended by this alarm; no run of the program takes a fraction of it.
inline constexpr unsigned AlarmSeconds = 20;

// Installs the world that the calls of this process serve from now on, with
// the report it fills; both must outlive the run.
void ServeWorld(const World& world, SharedReport& report);

// The run itself, in the process that it ends: serves the record's world
// and runs the whole program over it.
[[noreturn]] void RunServed(SharedRun& run);

}  // namespace injection
