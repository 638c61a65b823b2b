// The batch runner: the whole program run once per record of this program's
// standard input, every run in this one process over the in-memory
// operating-system backend, from a fresh process state each time
// (tests/memory_platform/whole_program_run.h). A million runs so cost one
// process instead of a million.
//
// Records, both ways binary (no line-end translation on any system):
//   in:   <length> LF <length bytes: the run's standard input>
//   out:  <length> LF <length bytes: the run's standard output> <exit code> LF
// <length> and <exit code> are unsigned decimal numbers in ASCII digits, with
// nothing before or after them but the LF. Each answer is flushed before the
// next record is read, so a driver may send one record and wait for its
// answer. The input ends at its end before a record's length; any other
// input (a length that is not digits and LF, fewer bytes than it says) is
// reported on standard error and ends the runner with exit code 2. The run's
// standard error is not carried: the program writes none.
//
// Each run sees what the black-box tests' default case gives the program:
// standard input a pipe that already holds the whole input, so that each
// read gets all it asks for up to what is left; standard output a pipe, so
// written when its buffer fills and at the end, not at every statement as a
// console is. The output equals the program's own for that input, but for
// the eight digits of a code location in a run-time error message: these
// are this runner's addresses.
//
// It uses the C library alone, as a musl tree links no compiled part of the
// C++ library.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "tests/memory_platform/in_memory_platform.h"
#include "tests/memory_platform/whole_program_run.h"

namespace {

constexpr int MalformedInput = 2;
constexpr unsigned long LargestRecord = 1ul << 30;

// Every read of standard input gets all it asks for, as from a full pipe.
constexpr memory_platform::RunSettings PipeToPipe{0xFFFFFFFFu, platform::DeviceType::Other, 0};

[[noreturn]] void Refuse(const char* why, unsigned long record) {
    std::fprintf(stderr, "batch_runner: record %lu: %s\n", record, why);
    std::exit(MalformedInput);
}

void SetBinary() {
#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Reads "<digits> LF". False at the end of the input before the first digit.
bool ReadLength(unsigned long record, unsigned long& length) {
    int c = std::getc(stdin);
    if (c == EOF) return false;
    length = 0;
    unsigned long digits = 0;
    for (; c >= '0' && c <= '9'; c = std::getc(stdin), ++digits) {
        length = length * 10 + static_cast<unsigned long>(c - '0');
        if (length > LargestRecord) Refuse("the length is too large", record);
    }
    if (digits == 0 || c != '\n') Refuse("a length is decimal digits and LF", record);
    return true;
}

// Room for `length` bytes in the one input buffer, which only grows.
std::uint8_t* InputRoom(unsigned long length, unsigned long record) {
    static std::uint8_t* buffer = nullptr;
    static unsigned long capacity = 0;
    if (length > capacity) {
        void* grown = std::realloc(buffer, length);
        if (grown == nullptr) Refuse("no memory for the record", record);
        buffer = static_cast<std::uint8_t*>(grown);
        capacity = length;
    }
    return buffer;
}

void WriteAnswer(const memory_platform::WrittenBytes& output, std::uint32_t exitCode) {
    std::printf("%lu\n", static_cast<unsigned long>(output.size));
    std::fwrite(output.bytes, 1, output.size, stdout);
    std::printf("%lu\n", static_cast<unsigned long>(exitCode));
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "batch_runner: standard output failed\n");
        std::exit(MalformedInput);
    }
}

}  // namespace

int main() {
    SetBinary();
    unsigned long length = 0;
    for (unsigned long record = 1; ReadLength(record, length); ++record) {
        std::uint8_t* input = InputRoom(length, record);
        if (std::fread(input, 1, length, stdin) != length) Refuse("fewer bytes than the length says", record);
        const std::uint32_t exitCode = memory_platform::RunWholeProgram(input, length, PipeToPipe);
        WriteAnswer(memory_platform::Console().output, exitCode);
    }
    return 0;
}
