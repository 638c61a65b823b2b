# The native target's programs: x86-64 Linux, static, on musl.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
