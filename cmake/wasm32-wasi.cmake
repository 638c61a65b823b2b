# The wasm target: a WebAssembly module for WASI (preview 1), built by Debian's
# clang-14 against Debian's wasi-libc and libc++ for wasm32-wasi, linked by
# wasm-ld, and run under Node's own WASI by tools/wasi-run.
set(CMAKE_SYSTEM_NAME WASI)
# CMake's description of the system: cmake/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler cannot run what it builds: configure checks compile and link only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The linker is wasm-ld-14, which clang finds as wasm-ld beside itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

# The tools that turn a code location into a source line through the
# module's DWARF; a location is an offset in the module's code section.
set(CMAKE_ADDR2LINE llvm-addr2line-14)
set(CMAKE_OBJDUMP llvm-objdump-14)
set(CMAKE_STRIP llvm-strip-14)

# Every test runs the module through Node's WASI.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wasi-run)

set(SEGMENTS_C_LIBRARY wasi-libc)
