# Linux on AArch64, cross-compiled with Debian's aarch64-linux-gnu toolchain,
# tests under qemu-aarch64.
set(SEGMENTS_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SEGMENTS_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
