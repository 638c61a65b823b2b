// A world for one run of the whole program, served by the calls of an
// operating-system layer in place of the system's own (the POSIX layer's
// system_calls.h, the Win32 layer's): standard input comes from memory, as
// a regular file, a pipe or a terminal; standard output goes into a record
// that the test reads after the run, and is a file or a character device;
// and up to two calls misbehave.
//
// The world and the report live together in plain data that a run and the
// test share: on POSIX the run is a child process, a fork of the test or the
// musl program, which maps the record; on Windows it runs in the test's own
// process. Both sides are built from this header, so the record holds no
// pointer and nothing that a C++ library allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace injection {

// Every kind of call that some layer makes; a layer that has no such call
// makes none of it in a run, and a fault of that kind then never comes. The
// POSIX layer duplicates its output; the Win32 layer asks for each standard
// handle, where POSIX has fixed descriptors.
enum class CallKind : std::uint8_t { Read, Write, DeviceQuery, Close, Duplicate, StandardHandle };
inline constexpr std::size_t CallKindCount = 6;

enum class Misbehaviour : std::uint8_t {
    Nothing,
    Fail,   // the call fails with `errorCode`
    Short,  // a read delivers, a write takes, half of what it could (at least one byte)
    None,   // a write takes no byte and reports success; a read delivers none (the end
            // of the input); a standard handle is a null one (the process has none)
};

struct Fault {
    CallKind kind = CallKind::Read;
    std::uint32_t callNumber = 0;  // the k-th call of `kind`, counted from 1
    Misbehaviour what = Misbehaviour::Nothing;
    int errorCode = 0;
    bool lasting = false;  // the k-th call and every later call of `kind` misbehave
};

// What standard input is. A file gives what is left, up to the capacity; a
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
inline constexpr std::size_t RecordedHandleRequests = 32;

// What a read or write that met a fault was offered, and what it moved:
// the bytes the input could deliver before the fault, or the bytes the
// program gave the write.
struct Transfer {
    bool made;
    std::uint32_t offered;
    std::uint32_t moved;
};

// What the test reads after the run.
struct SharedReport {
    std::uint32_t calls[CallKindCount];
    bool fired[MaxFaults];                  // the fault's call came, and misbehaved
    std::uint32_t inputAtFault[MaxFaults];  // the bytes of input served when it first did
    Transfer transferAtFault[MaxFaults];    // the first read or write that it made misbehave
    bool callBudgetReached;
    bool outputOverflowed;
    std::uint32_t outputSize;
    std::uint32_t writeStarts[RecordedWrites];                      // the output's size when the i-th write began
    platform::StandardStream handlesAsked[RecordedHandleRequests];  // the stream of the i-th handle request
    std::uint8_t output[OutputCapacity];
};

// Exit codes that the program never gives over the POSIX layer, whose
// error numbers stop at 133: a run that looped, a main flow that returned
// instead of ending the process, a record of another layout. A run in the
// test's own process (Windows) tells these apart without an exit code.
inline constexpr int CallBudgetExit = 254;
inline constexpr int ReturnedExit = 253;
inline constexpr int ForeignRecordExit = 252;

}  // namespace injection
