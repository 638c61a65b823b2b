// The shadow stack: the part of linear memory where compiled code keeps what
// does not fit WebAssembly's own locals, reached through the module's
// __stack_pointer global. The module is linked with the stack first in
// memory, so that running past its end leaves memory (a trap) instead of
// overwriting data.
#pragma once

#include <cstdint>

namespace platform::wasi {

std::uint32_t StackPointer();
void SetStackPointer(std::uint32_t value);

}  // namespace platform::wasi
