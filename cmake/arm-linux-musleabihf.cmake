# The armhf target's programs: cross-compiled, static, on musl (Debian's
# musl-dev:armhf), run under qemu-arm.
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-gnueabihf.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
