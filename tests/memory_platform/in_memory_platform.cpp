// platform.h and faults.h over InMemoryConsole; see in_memory_platform.h.
#include "tests/memory_platform/in_memory_platform.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/faults.h"

namespace {

// The descriptor numbers of the three standard streams, and the POSIX codes
// this layer reports, so that outcomes read as on the real system.
constexpr platform::Handle InputHandle = 0;
constexpr platform::Handle OutputHandle = 1;
constexpr platform::Handle ErrorHandle = 2;
constexpr std::uint32_t BadDescriptor = 9;

std::uint32_t lastError = 0;
platform::FaultHandler installedHandler = nullptr;

// Where the program's exit returns to. On x64 Windows the C library's
// longjmp unwinds the stack as a structured exception does, frame by frame
// through the unwind tables and their handlers, which leaving these frames
// does not need and which ties the jump to every frame's tables; the
// compiler's own pair restores only the saved stack and registers, all that
// frames holding nothing to destroy take. Both Windows targets use it, so
// that Windows has one way. Elsewhere the C library's pair stays, because
// AddressSanitizer knows it and clears the shadow of the frames left.
#if defined(_WIN32)
void* programExit[5];
#define SAVE_PROGRAM_EXIT() __builtin_setjmp(programExit)
#define RETURN_TO_PROGRAM_EXIT() __builtin_longjmp(programExit, 1)
#else
std::jmp_buf programExit;
#define SAVE_PROGRAM_EXIT() setjmp(programExit)
#define RETURN_TO_PROGRAM_EXIT() std::longjmp(programExit, 1)
#endif
bool programRunning = false;
std::uint32_t exitCode = 0;

bool FailWith(std::uint32_t code) {
    lastError = code;
    return false;
}

// A misuse of the backend by its test: said on standard error, then abort,
// which a fuzzer reports as a crash and a test as a failure.
[[noreturn]] void Misuse(const char* what, std::uint32_t number) {
    std::fprintf(stderr, "in-memory platform: %s (%u)\n", what, static_cast<unsigned>(number));
    std::abort();
}

}  // namespace

namespace memory_platform {

namespace {
// Initialised at load time, before any test code runs.
constinit InMemoryConsole console{};
}  // namespace

InMemoryConsole& Console() { return console; }

std::uint32_t RunProgram(void (*program)()) {
    programRunning = true;
    if (SAVE_PROGRAM_EXIT() == 0) {
        program();
        Misuse("the program returned instead of ending through ExitProcess", 0);
    }
    programRunning = false;
    return exitCode;
}

}  // namespace memory_platform

namespace platform {

const std::uint32_t BrokenPipeCode = 0;

Handle StandardHandle(StandardStream which) {
    switch (which) {
        case StandardStream::Input: return InputHandle;
        case StandardStream::Output: return OutputHandle;
        case StandardStream::Error: return ErrorHandle;
    }
    return InvalidHandle;
}

bool ReadBytes(Handle handle, std::uint8_t* buffer, std::uint32_t capacity, std::uint32_t* count) {
    *count = 0;
    if (handle != InputHandle) return FailWith(BadDescriptor);
    memory_platform::InMemoryConsole& console = memory_platform::Console();
    const std::size_t left = console.inputSize - console.inputServed;
    std::size_t take = capacity < console.readLimit ? capacity : console.readLimit;
    if (take > left) take = left;
    if (take > 0) std::memcpy(buffer, console.input + console.inputServed, take);
    console.inputServed += take;
    *count = static_cast<std::uint32_t>(take);
    return true;
}

bool WriteBytes(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
    memory_platform::InMemoryConsole& console = memory_platform::Console();
    if (handle != OutputHandle && handle != ErrorHandle) return FailWith(BadDescriptor);
    if (console.writeError != 0) return FailWith(console.writeError);
    memory_platform::WrittenBytes& sink = handle == OutputHandle ? console.output : console.errorOutput;
    if (count > memory_platform::WrittenBytes::Capacity - sink.size)
        Misuse("more output than the in-memory console holds", count);
    std::memcpy(sink.bytes + sink.size, bytes, count);
    sink.size += count;
    return true;
}

DeviceType DeviceTypeOf(Handle handle) {
    if (handle == OutputHandle) return memory_platform::Console().outputType;
    return handle == InputHandle || handle == ErrorHandle ? DeviceType::Other : DeviceType::Unknown;
}

bool CloseHandle(Handle) { return true; }

std::uint32_t LastErrorCode() { return lastError; }

void ExitProcess(std::uint32_t code) {
    if (!programRunning) Misuse("ExitProcess outside RunProgram, exit code", code);
    exitCode = code;
    RETURN_TO_PROGRAM_EXIT();
}

void InstallFaultHandler(FaultHandler handler) { installedHandler = handler; }

void RemoveFaultHandler() { installedHandler = nullptr; }

void RaiseFault(std::uint32_t faultCode, std::uint32_t location) {
    if (installedHandler != nullptr) installedHandler(faultCode, location);
    Misuse("a software fault with no handler, fault code", faultCode);
}

}  // namespace platform
