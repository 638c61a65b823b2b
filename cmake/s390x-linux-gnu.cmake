# Linux on IBM Z (Debian's s390x, big-endian), cross-compiled with Debian's
# s390x-linux-gnu toolchain, tests under qemu-s390x.
set(SEGMENTS_CROSS_TRIPLE s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SEGMENTS_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
