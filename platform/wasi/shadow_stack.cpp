// The stack pointer is a global of the module that only assembly can name.
#include "platform/wasi/shadow_stack.h"

namespace platform::wasi {

std::uint32_t StackPointer() {
    std::uint32_t value = 0;
    asm volatile(
        ".globaltype __stack_pointer, i32\n\t"
        "global.get __stack_pointer\n\t"
        "local.set %0"
        : "=r"(value));
    return value;
}

void SetStackPointer(std::uint32_t value) {
    asm volatile(
        ".globaltype __stack_pointer, i32\n\t"
        "local.get %0\n\t"
        "global.set __stack_pointer"
        :
        : "r"(value));
}

}  // namespace platform::wasi
