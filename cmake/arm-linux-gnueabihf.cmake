# Linux on 32-bit ARM with the hard-float ABI (Debian's armhf: ARMv7, Thumb-2
# code), cross-compiled with Debian's arm-linux-gnueabihf toolchain, tests
# under qemu-arm.
set(SEGMENTS_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(SEGMENTS_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
