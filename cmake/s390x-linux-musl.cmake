# The s390x target's programs: cross-compiled, static, on musl (Debian's
# musl-dev:s390x), run under qemu-s390x.
include(${CMAKE_CURRENT_LIST_DIR}/s390x-linux-gnu.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
