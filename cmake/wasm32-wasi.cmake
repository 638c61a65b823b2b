# The wasm target: a WebAssembly module for WASI (preview 1), built by Debian's
# clang against Debian's wasi-libc and libc++ for wasm32-wasi, linked by
# wasm-ld, and run under Node's own WASI by tools/wasi-run. LLVM's major
# version, for these tools and the proofs', is tools/llvm-version.
set(CMAKE_SYSTEM_NAME WASI)
# CMake's description of the system: cmake/Platform/WASI.cmake.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CMAKE_SYSTEM_PROCESSOR wasm32)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../tools/llvm-version segments_llvm_version LIMIT_COUNT 1)

set(CMAKE_C_COMPILER clang-${segments_llvm_version})
set(CMAKE_CXX_COMPILER clang++-${segments_llvm_version})
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler cannot run what it builds: configure checks compile and link only.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The linker is wasm-ld of the same version, which clang finds as wasm-ld beside itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld")

# The tools that turn a code location into a source line through the
# module's DWARF; a location is an offset in the module's code section.
set(CMAKE_ADDR2LINE llvm-addr2line-${segments_llvm_version})
set(CMAKE_OBJDUMP llvm-objdump-${segments_llvm_version})
set(CMAKE_STRIP llvm-strip-${segments_llvm_version})

# Every test runs the module through Node's WASI.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wasi-run)

set(SEGMENTS_C_LIBRARY wasi-libc)
