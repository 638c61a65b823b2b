# Linux on 64-bit little-endian POWER (Debian's ppc64el), cross-compiled with
# Debian's powerpc64le-linux-gnu toolchain, tests under qemu-ppc64le.
set(SEGMENTS_CROSS_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(SEGMENTS_CROSS_EMULATOR qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
