// platform.h and faults.h over InMemoryConsole; see in_memory_platform.h.
#include "tests/fuzz/in_memory_platform.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "platform/faults.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// The descriptor numbers of the three standard streams, and the POSIX codes
// this layer reports, so that outcomes read as on the real system.
constexpr platform::Handle InputHandle = 0;
constexpr platform::Handle OutputHandle = 1;
constexpr platform::Handle ErrorHandle = 2;
constexpr std::uint32_t BadDescriptor = 9;

// Written only by FailWith: a successful call leaves the old code in place, so it tells something
// only right after a call returned false.
std::uint32_t lastError = 0;
platform::FaultHandler installedHandler = nullptr;

std::jmp_buf programExit;
bool programRunning = false;
std::uint32_t exitCode = 0;

bool FailWith(std::uint32_t code) {
    lastError = code;
    return false;
}

}  // namespace

namespace fuzz {

InMemoryConsole& Console() {
    static InMemoryConsole console;
    return console;
}

std::uint32_t RunProgram(void (*program)()) {
    programRunning = true;
    // Returns 0 on the direct call and 1 when ExitProcess jumps back, so the program starts once
    // per call. The single jump buffer rules out nested runs.
    if (setjmp(programExit) == 0) {
        program();
        Fail("the program returned", "it must end through ExitProcess");
    }
    programRunning = false;
    return exitCode;
}

}  // namespace fuzz

namespace platform {

// No write here fails with code 0, as a writeError of 0 means success.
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
    fuzz::InMemoryConsole& console = fuzz::Console();
    // Cannot wrap while inputServed <= inputSize, which the cap on `take` keeps; new input needs
    // inputServed set back to 0.
    const std::size_t left = console.inputSize - console.inputServed;
    // With 10 bytes of input, readLimit 4 and a capacity of 128, reads give 4, 4, 2 and then 0
    // bytes; a count of 0 with a true result is the end of input.
    const auto take = static_cast<std::uint32_t>(std::min<std::size_t>({capacity, console.readLimit, left}));
    if (take > 0) std::memcpy(buffer, console.input + console.inputServed, take);
    console.inputServed += take;
    *count = take;
    return true;
}

bool WriteBytes(Handle handle, const std::uint8_t* bytes, std::uint32_t count) {
    fuzz::InMemoryConsole& console = fuzz::Console();
    if (handle != OutputHandle && handle != ErrorHandle) return FailWith(BadDescriptor);
    // Tested before the append, so a failed write leaves the collected text unchanged.
    if (console.writeError != 0) return FailWith(console.writeError);
    std::string& sink = handle == OutputHandle ? console.output : console.errorOutput;
    sink.append(reinterpret_cast<const char*>(bytes), count);
    return true;
}

DeviceType DeviceTypeOf(Handle handle) {
    if (handle == OutputHandle) return fuzz::Console().outputType;
    return handle == InputHandle || handle == ErrorHandle ? DeviceType::Other : DeviceType::Unknown;
}

bool CloseHandle(Handle) { return true; }

std::uint32_t LastErrorCode() { return lastError; }

void ExitProcess(std::uint32_t code) {
    // Jumping to a setjmp whose function has returned is undefined, hence the flag.
    if (!programRunning) fuzz::Fail("ExitProcess outside RunProgram", "exit code " + std::to_string(code));
    // Stored before the jump, which never comes back here.
    exitCode = code;
    std::longjmp(programExit, 1);
}

// The handler outlasts a run: RunProgram neither sets nor clears it.
void InstallFaultHandler(FaultHandler handler) { installedHandler = handler; }

void RemoveFaultHandler() { installedHandler = nullptr; }

void RaiseFault(std::uint32_t faultCode, std::uint32_t location) {
    // The handler has to leave through ExitProcess; if it returns, the run aborts just as with
    // none installed.
    if (installedHandler != nullptr) installedHandler(faultCode, location);
    fuzz::Fail("a software fault with no handler", "fault code " + std::to_string(faultCode));
}

}  // namespace platform
