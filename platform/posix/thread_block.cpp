// The per-thread block on POSIX: the ELF thread-local storage that the
// loader lays out for every thread, reached at a fixed offset from the
// thread pointer.
#include "platform/thread_block.h"

namespace platform {
namespace {
thread_local ThreadBlock block = InitialThreadBlock;
}

ThreadBlock& CurrentThreadBlock() { return block; }

}  // namespace platform
