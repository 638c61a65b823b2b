# The win64 target: a 64-bit Windows console program built by the MinGW-w64
# x86-64 cross compiler and run under 64-bit Wine.
set(SEGMENTS_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)

# Every test runs through 64-bit Wine, in a 64-bit prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine64-run.sh ${CMAKE_BINARY_DIR}/wine-prefix)
