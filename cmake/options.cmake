# Every switch of the build, with its default: the presets set them, and
# nothing else in the tree declares one.

# How the program is linked and checked.
option(SEGMENTS_STATIC "Link the program statically" OFF)
option(SEGMENTS_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# Which form of the extended arithmetic: see extended/form.cmake.
option(SEGMENTS_SOFT_EXTENDED "Use the software extended arithmetic even where the x87 long double exists" OFF)

# Which tests are built.
option(SEGMENTS_PROGRAM_TESTS "Test the built programs (black-box, fault, footprint, location and console tests)" ON)
option(SEGMENTS_FUZZ "Build the libFuzzer targets (clang only) and no other test" OFF)
set(SEGMENTS_FUZZ_SECONDS 60 CACHE STRING "How long CTest runs each fuzz target")
# The musl program whose runs the fault injection of a glibc tree adds to
# its own forks: the native-glibc preset names the native tree's, which
# tools/test-targets.sh and `make check` build first; where the named program
# is missing, those runs are skipped and say so. Other trees name none, and
# run the forks alone: the musl runs would repeat native-glibc's.
set(SEGMENTS_INJECTION_MUSL_PROGRAM "" CACHE FILEPATH
  "The musl build of tests/injection's program, which the glibc tree's fault injection runs too")
set(SEGMENTS_TEST_PLATFORM "native" CACHE STRING "Which platform's expected values (the OS's own error numbers) the scripted tests use")
# The tree's row of tools/targets.tsv (the base preset names its preset's):
# its tests read that row, and a tree of no row's name leaves them out.
set(SEGMENTS_TARGET "" CACHE STRING "The row of tools/targets.tsv that this tree builds; empty: none")
set(SEGMENTS_EXAMPLES_BUILD "" CACHE STRING "The NAME of build/NAME in the example commands of the Markdown documents that this tree runs; empty: none")

# The C library: musl where the toolchain file (cmake/musl.cmake) says so,
# else the toolchain's own (glibc on Linux).
if(NOT SEGMENTS_C_LIBRARY)
  set(SEGMENTS_C_LIBRARY default)
endif()
message(STATUS "C library: ${SEGMENTS_C_LIBRARY}")
