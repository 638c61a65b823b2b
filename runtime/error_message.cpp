// The one-line error message: "Runtime error", the number right-aligned in
// five blanks, "at", and the location as eight upper-case hexadecimal
// digits, then a zero byte; written straight to the standard output handle
// after what waits in the buffer of StandardOutput, and followed by CR LF.
#include <cstring>

#include "platform/platform.h"
#include "runtime/run_error.h"
#include "textio/text_stream.h"

namespace runtime {
namespace {

constexpr char PristineMessage[ErrorMessageSize] = "Runtime error     at 00000000";
constexpr std::uint32_t LastNumberDigit = 16;
constexpr std::uint32_t LastLocationDigit = 28;
constexpr std::uint8_t LineEnd[2] = {'\r', '\n'};

// Set while the message's write-out of StandardOutput runs. A fault inside
// it starts the end over, and the new message must not run the same
// write-out again: a driver that faults each time would otherwise start the
// end over without end, until the fault handler's stack ran out. Like a
// unit whose finalisation faulted, it is not run again; what it held is lost.
volatile bool writeOutInterrupted = false;

}  // namespace

char ErrorMessage[ErrorMessageSize] = {};

void FormatErrorMessage() {
    std::memcpy(ErrorMessage, PristineMessage, ErrorMessageSize);  // no digit of an earlier message stays
    auto number = static_cast<std::uint32_t>(ExitCode);
    std::uint32_t at = LastNumberDigit;
    do {
        ErrorMessage[at--] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    std::uint32_t location = ErrorAddress;
    at = LastLocationDigit;
    do {
        ErrorMessage[at--] = "0123456789ABCDEF"[location % 16];
        location /= 16;
    } while (location != 0);
}

void WriteErrorMessage() {
    textio::TextStream& output = textio::StandardOutput;
    // Output held back for a file or pipe comes first, so the bytes keep the program's order.
    // Its result is not kept: the message is written whatever became of that output.
    if (!writeOutInterrupted && output.mode == textio::ModeOutput && output.position > 0) {
        writeOutInterrupted = true;
        output.transferFunction(output);
        writeOutInterrupted = false;
    }
    const auto stream = ConsoleApplication != 0 ? platform::StandardStream::Output : platform::StandardStream::Error;
    platform::WriteBytes(platform::StandardHandle(stream), reinterpret_cast<const std::uint8_t*>(ErrorMessage),
                         ErrorMessageSize);
    platform::WriteBytes(platform::StandardHandle(stream), LineEnd, sizeof LineEnd);
}

}  // namespace runtime
