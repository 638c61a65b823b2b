# The aarch64 target's programs: cross-compiled, static, on musl (Debian's
# musl-dev:arm64), run under qemu-user.
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
