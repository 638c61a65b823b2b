# The program's own code: failures are numbers, never C++ exceptions, nothing
# asks for a type at run time, and there is one thread. Compiling it without
# exceptions, RTTI and locks around local statics keeps the static program
# from linking the C++ exception runtime, whose emergency pool is allocated
# at start-up, and the stdio-based terminate handler that comes with it.
# Unwind tables stay, so debuggers and the sanitizers still walk the stack.
add_library(segments_lean_code INTERFACE)
target_compile_options(segments_lean_code INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
