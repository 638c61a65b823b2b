# Warnings are errors on GCC and Clang; nothing changes floating-point semantics.
add_library(segments_warnings INTERFACE)
target_compile_options(segments_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
