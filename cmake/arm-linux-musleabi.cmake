# The armhf target's programs: static on musl for ARMv6 with VFPv2 (the
# ARM1176 of the first Raspberry Pi boards and later), in ARM code, built
# with Debian's arm-linux-gnueabi toolchain and musl-dev:armel, whose start
# files and libraries are ARMv5TE code. The armhf toolchain and musl-dev:armhf
# are ARMv7 Thumb-2 with VFPv3 and die at the first instruction on ARMv6.
# The floating-point registers carry no arguments (softfp): a static program
# meets no library of the system, so it runs on armhf and armel systems
# alike. Its unit tests stay in armhf-glibc. Tests under qemu-arm.
set(SEGMENTS_CROSS_TRIPLE arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv6l)
set(SEGMENTS_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
set(segments_armv6_flags "-march=armv6 -marm -mfpu=vfp -mfloat-abi=softfp")
string(APPEND CMAKE_CXX_FLAGS_INIT " ${segments_armv6_flags}")
string(APPEND CMAKE_C_FLAGS_INIT " ${segments_armv6_flags}")
string(APPEND CMAKE_ASM_FLAGS_INIT " ${segments_armv6_flags}")
