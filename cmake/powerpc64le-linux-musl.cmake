# The ppc64el target's programs: cross-compiled, static, on musl (Debian's
# musl-dev:ppc64el), run under qemu-ppc64le.
include(${CMAKE_CURRENT_LIST_DIR}/powerpc64le-linux-gnu.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
