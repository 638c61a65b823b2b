// The musl program of the fault injection: the whole program, linked as the
// shipped one is (static, on musl) but over the injected system calls. It
// takes its world from the record that the test shares at WorldDescriptor,
// fills the report there and ends as the program ends.
#include <sys/mman.h>

#include "tests/injection/injected_system_calls.h"

int main() {
    void* memory = ::mmap(nullptr, sizeof(injection::SharedRun), PROT_READ | PROT_WRITE, MAP_SHARED,
                          injection::WorldDescriptor, 0);
    if (memory == MAP_FAILED) return injection::ForeignRecordExit;
    auto& run = *static_cast<injection::SharedRun*>(memory);
    if (run.magic != injection::SharedRunMagic || run.size != sizeof(injection::SharedRun)) {
        return injection::ForeignRecordExit;
    }
    injection::RunServed(run);
}
