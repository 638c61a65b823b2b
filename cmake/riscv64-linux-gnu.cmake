# Linux on 64-bit RISC-V, cross-compiled with Debian's riscv64-linux-gnu
# toolchain, tests under qemu-riscv64. Debian's archive of this release has
# no riscv64 packages, so no musl for it: the program is static on glibc.
set(SEGMENTS_CROSS_TRIPLE riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(SEGMENTS_CROSS_EMULATOR qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# Nor MPFR: the unit tests leave their comparisons with it out, and say why.
set(SEGMENTS_MPFR_LEFT_OUT "Debian's archive of this release has no riscv64 packages, libmpfr-dev's neither; \
native-soft compares the same software arithmetic with MPFR")
