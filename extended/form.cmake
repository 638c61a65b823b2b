# Which form of the extended arithmetic the build uses: the x87 `long double`
# where the compiler's long double is that format (x86 and x86-64 with GCC or
# Clang), the software emulation everywhere else or when
# SEGMENTS_SOFT_EXTENDED forces it. SEGMENTS_EXTENDED_FORM is "native" or
# "soft"; SEGMENTS_HAVE_X87_LONG_DOUBLE tells whether the x87 is there to
# compare the emulation with.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles([[
#include <limits>
#if !(defined(__i386__) || defined(__x86_64__)) || !defined(__GNUC__)
#error not the x87 with GCC-style inline assembly
#endif
static_assert(std::numeric_limits<long double>::digits == 64 &&
              std::numeric_limits<long double>::max_exponent == 16384);
int main() { return 0; }
]] SEGMENTS_HAVE_X87_LONG_DOUBLE)

if(SEGMENTS_SOFT_EXTENDED OR NOT SEGMENTS_HAVE_X87_LONG_DOUBLE)
  set(SEGMENTS_EXTENDED_FORM soft)
else()
  set(SEGMENTS_EXTENDED_FORM native)
endif()
message(STATUS "Extended arithmetic: ${SEGMENTS_EXTENDED_FORM}")
