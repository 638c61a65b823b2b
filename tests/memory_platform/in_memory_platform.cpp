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

// Where the program's exit returns to. On Windows the C library's longjmp
// also unwinds the structured-exception frames between the jump and this
// point (x64: through the unwind tables every function has; x86: the FS:[0]
// chain). When the program exits, none of its frames holds a handler that
// acts on an unwind (the registry's clean-up frame lives only while the
// value is read), so the jump just restores the stack and registers there
// too. The C library's pair rather than the compiler's, because
// AddressSanitizer knows it and clears the shadow of the frames left.
std::jmp_buf programExit;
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
    if (setjmp(programExit) == 0) {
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
    if (count > memory_platform::WrittenBytes::Capacity - sink.size) {
        Misuse("more output than the in-memory console holds", count);
    }
    std::memcpy(sink.bytes + sink.size, bytes, count);
    sink.size += count;
    return true;
}

DeviceType DeviceTypeOf(Handle handle) {
    if (handle == OutputHandle) return memory_platform::Console().outputType;
    return handle == InputHandle || handle == ErrorHandle ? DeviceType::Other : DeviceType::Unknown;
}

bool CloseHandle(Handle) { return true; }

bool ConfirmWritten(Handle) { return true; }

std::uint32_t LastErrorCode() { return lastError; }

void ExitProcess(std::uint32_t code) {
    if (!programRunning) Misuse("ExitProcess outside RunProgram, exit code", code);
    exitCode = code;
    std::longjmp(programExit, 1);
}

void InstallFaultHandler(FaultHandler handler) { installedHandler = handler; }

void RemoveFaultHandler() { installedHandler = nullptr; }

void RaiseFault(std::uint32_t faultCode, std::uint32_t location) {
    if (installedHandler != nullptr) installedHandler(faultCode, location);
    Misuse("a software fault with no handler, fault code", faultCode);
}

}  // namespace platform
