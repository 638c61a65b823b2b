// The whole program with the fuzz input as its standard input, run in this
// process over the in-memory operating-system backend, each run from a
// fresh process state (tests/memory_platform/whole_program_run.h). Forking a
// child per input would need no reset, but the child's coverage never
// reaches the fuzzer, which then searches blind.
//
// Each input runs four times:
//   to a file, read in refills of up to 128 bytes: the output is exactly
//     "No" CR LF, "Yes" CR LF, "Yes" CR LF and two coordinates, or the
//     message of run-time error 106 (the only error that input from memory
//     can cause), with the matching exit code;
//   to a console, read one byte at a time: the same bytes and exit code;
//   to a file and to a console whose every write fails with ENOSPC: no
//     output, and an exit code that is never 0 (106, or 28 for the verdict
//     that could not be written).
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_check.h"
#include "tests/memory_platform/whole_program_run.h"
#include "tests/support/printable.h"
#include "textio/text_stream.h"

namespace {

constexpr std::uint32_t NoSpaceLeft = 28;
constexpr std::uint32_t MalformedNumber = 106;

struct Outcome {
    std::string output;
    std::uint32_t exitCode;
    bool operator==(const Outcome&) const = default;
};

std::string Text(const memory_platform::WrittenBytes& written) {
    return {reinterpret_cast<const char*>(written.bytes), written.size};
}

std::string Describe(const Outcome& outcome) {
    return "output \"" + test_support::Printable(outcome.output) + "\", exit code " + std::to_string(outcome.exitCode);
}

Outcome Run(const std::uint8_t* data, std::size_t size, std::uint32_t readLimit, platform::DeviceType outputType,
            std::uint32_t writeError) {
    const std::uint32_t exitCode = memory_platform::RunWholeProgram(data, size, {readLimit, outputType, writeError});
    const memory_platform::InMemoryConsole& console = memory_platform::Console();
    fuzz::Check(console.errorOutput.size == 0, "nothing is written to standard error",
                test_support::Printable(Text(console.errorOutput)));
    return {Text(console.output), exitCode};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -?digits.ddd with no leading zero, giving the value in thousandths.
bool ParseCoordinate(const std::string& text, long long& thousandths) {
    std::size_t at = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t first = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    const std::size_t integerDigits = at - first;
    if (integerDigits == 0 || integerDigits > 10 || (integerDigits > 1 && text[first] == '0')) return false;
    if (text.size() != at + 4 || text[at] != '.' || !IsDigit(text[at + 1]) || !IsDigit(text[at + 2]) ||
        !IsDigit(text[at + 3])) {
        return false;
    }
    std::string digits = text.substr(first, integerDigits) + text.substr(at + 1);
    thousandths = std::stoll(digits) * (first == 1 ? -1 : 1);
    return true;
}

// A crossing point lies on the first segment, whose end points are 32-bit
// integers: its coordinates, rounded to thousandths, stay in that range.
bool IsCoordinate(const std::string& text) {
    long long thousandths = 0;
    return ParseCoordinate(text, thousandths) && thousandths >= -2147483648000LL && thousandths <= 2147483647000LL;
}

bool IsErrorMessage(const std::string& output, std::uint32_t number) {
    if (output.size() != 32 || output.compare(0, 13, "Runtime error") != 0) return false;
    // The number right-aligned in the five places after "Runtime error".
    std::string field = std::to_string(number);
    field = std::string(4 - field.size(), ' ') + field + " ";
    if (output.compare(13, 5, field) != 0 || output.compare(18, 3, "at ") != 0) return false;
    const std::string location = output.substr(21, 8);
    for (const char c : location) {
        if (!IsDigit(c) && !(c >= 'A' && c <= 'F')) return false;
    }
    return location != "00000000" && output.compare(29, 3, std::string("\0\r\n", 3)) == 0;
}

void CheckVerdict(const Outcome& outcome) {
    const std::string& out = outcome.output;
    const std::string shown = Describe(outcome);
    if (out == "No\r\n" || out == "Yes\r\n") return fuzz::Check(outcome.exitCode == 0, "a verdict exits with 0", shown);
    if (out.rfind("Yes\r\n", 0) == 0) {
        const std::string point = out.substr(5);
        const std::size_t comma = point.find(',');
        fuzz::Check(comma != std::string::npos && IsCoordinate(point.substr(0, comma)) &&
                        IsCoordinate(point.substr(comma + 1)),
                    "Yes CR LF is followed by nothing or by x,y with three decimals each, within 32 bits", shown);
        return fuzz::Check(outcome.exitCode == 0, "a verdict exits with 0", shown);
    }
    fuzz::Check(outcome.exitCode == MalformedNumber && IsErrorMessage(out, MalformedNumber),
                "anything but a verdict is the whole message of run-time error 106, with exit code 106", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = "input \"" + test_support::Printable(std::string(data, data + size)) + "\"\n";
    const Outcome toFile = Run(data, size, textio::InlineBufferSize, platform::DeviceType::Other, 0);
    CheckVerdict(toFile);

    const Outcome toConsole = Run(data, size, 1, platform::DeviceType::Character, 0);
    fuzz::Check(toConsole == toFile, "a console gets the same bytes and exit code as a file",
                input + "file:    " + Describe(toFile) + "\nconsole: " + Describe(toConsole));

    const std::uint32_t lostExit = toFile.exitCode == MalformedNumber ? MalformedNumber : NoSpaceLeft;
    for (const platform::DeviceType type : {platform::DeviceType::Other, platform::DeviceType::Character}) {
        const Outcome lost = Run(data, size, textio::InlineBufferSize, type, NoSpaceLeft);
        fuzz::Check(lost.output.empty() && lost.exitCode == lostExit,
                    "output that cannot be written ends the run with its code, never with 0",
                    input + "expected exit code " + std::to_string(lostExit) + ", got " + Describe(lost));
    }
    return 0;
}
