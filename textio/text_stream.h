// TextStream: one buffered text stream over an OS handle. Its behaviour is
// chosen by the four driver functions stored in the record, and every failure
// is a code left in the running thread's IoResultCode, never an exception.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace textio {

struct TextStream;

// Takes the stream and returns 0 for success, else an OS error code or one of
// the codes 102 to 106. The stream layer calls each through CallDriver,
// which stores a nonzero result.
using DriverFunction = std::uint32_t (*)(TextStream& stream);

// Fixed, not tunable: the mode word of the record takes exactly these four
// values, part of the record's layout like its field order, and any other
// value marks a record that was never prepared (OpenStream refuses it).
enum StreamMode : std::uint16_t {
    ModeClosed = 0xD7B0,
    ModeInput = 0xD7B1,
    ModeOutput = 0xD7B2,
    // Append to a named file; opening turns it into ModeOutput, and flush and
    // close treat it as output. No path of this program asks for it: it stays
    // because the set of mode values is part of the record's layout.
    ModeInOut = 0xD7B3,
};

// The modes whose waiting output flush and close write out.
constexpr bool IsWritingMode(std::uint16_t mode) { return mode == ModeOutput || mode == ModeInOut; }

// Bit 0 of `flags`: line ends are CR LF, and byte 26 ends the input.
inline constexpr std::uint16_t CrLfFlag = 0x0001;

inline constexpr std::uint32_t InlineBufferSize = 128;
inline constexpr std::uint32_t StreamNameSize = 260;

// Field order is part of the record's layout and stays as it is.
struct TextStream {
    platform::Handle handle;
    std::uint16_t mode;
    std::uint16_t flags;
    std::uint32_t bufferSize;
    std::uint32_t position;  // input: next byte to deliver; output: bytes waiting
    std::uint32_t dataEnd;   // input: valid bytes in the buffer; output: 0
    std::uint8_t* buffer;
    DriverFunction openFunction;
    DriverFunction transferFunction;
    DriverFunction flushFunction;
    DriverFunction closeFunction;
    // The name of a file to open. No path of this program fills it (the
    // standard streams leave it empty), yet it stays: the record's layout
    // includes it, and the default open refuses a stream that has a name.
    char name[StreamNameSize];
    std::uint8_t inlineBuffer[InlineBufferSize];
};

// Copied into `flags` each time a standard stream opens lazily: 1 for the
// whole run, so all three standard streams use CR LF and byte 26.
extern const std::uint8_t DefaultLineEndStyle;

// All zero but `mode`, which is ModeClosed, until start-up marks them closed again.
extern TextStream StandardInput;
extern TextStream StandardOutput;
extern TextStream StandardError;

// The running thread's pending I/O result: 0 while nothing is pending.
std::uint32_t IoResultCode();
void SetIoResultCode(std::uint32_t code);

// Runs one of the stream's drivers and leaves a nonzero result pending;
// returns that result.
std::uint32_t CallDriver(DriverFunction driver, TextStream& stream);

void OpenStream(TextStream& stream, std::uint16_t mode);
void OpenForInput(TextStream& stream);
void OpenForOutput(TextStream& stream);
void CloseStream(TextStream& stream);
// CloseStream that also tells the code it stored (0 when it stored none).
std::uint32_t CloseStreamWithResult(TextStream& stream);
void FlushStream(TextStream& stream);

// The lazy opening that every read and write runs first: true when the
// stream is in their mode, opening a standard stream that is not yet;
// otherwise false, with 104 or 105 pending.
bool OpenInputLazily(TextStream& stream);
bool OpenOutputLazily(TextStream& stream);
inline bool EnsureInputOpen(TextStream& stream) { return stream.mode == ModeInput || OpenInputLazily(stream); }
inline bool EnsureOutputOpen(TextStream& stream) { return stream.mode == ModeOutput || OpenOutputLazily(stream); }

std::uint32_t DefaultOpen(TextStream& stream);
std::uint32_t DefaultRead(TextStream& stream);
std::uint32_t DefaultWrite(TextStream& stream);
std::uint32_t NoOp(TextStream& stream);

// Codes this layer stores besides the OS's own: fixed run-time error
// numbers, which users see in the error message and the exit code.
inline constexpr std::uint32_t CodeNotPrepared = 102;
inline constexpr std::uint32_t CodeNotOpen = 103;
inline constexpr std::uint32_t CodeNotOpenForInput = 104;
inline constexpr std::uint32_t CodeNotOpenForOutput = 105;
inline constexpr std::uint32_t CodeMalformedNumber = 106;

}  // namespace textio
