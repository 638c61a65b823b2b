# MPFR (with GMP beneath it), the exact reference of the differential tests,
# where it is installed for the target (Debian: libmpfr-dev, and
# libmpfr-dev:arm64 for aarch64, and so on). Gives the imported target Mpfr::mpfr where
# it is found (a global target: the test-support library and the unit tests
# both include this file); a cross build's executables are static, so there
# it takes the static libraries.
if(CMAKE_CROSSCOMPILING)
  set(mpfr_names libmpfr.a)
  set(gmp_names libgmp.a)
else()
  set(mpfr_names mpfr)
  set(gmp_names gmp)
endif()
# Where apt cannot install a target's libmpfr-dev beside the host's packages
# (s390x: the archive's libc6:s390x is older than the host's libc6, which the
# two architectures must share), tools/install-deps.sh unpacks Debian's
# libmpfr-dev and libgmp-dev of that architecture under this root instead:
# their static libraries need only the cross toolchain's C library.
set(segments_unpacked_root /opt/segments/target-packages)
find_path(MPFR_INCLUDE_DIR mpfr.h PATHS /usr/include ${segments_unpacked_root}/usr/include NO_CMAKE_FIND_ROOT_PATH)
find_path(GMP_INCLUDE_DIR gmp.h
  PATHS /usr/include/${CMAKE_LIBRARY_ARCHITECTURE} ${segments_unpacked_root}/usr/include/${CMAKE_LIBRARY_ARCHITECTURE}
    /usr/include
  NO_CMAKE_FIND_ROOT_PATH)
find_library(MPFR_LIBRARY NAMES ${mpfr_names}
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${segments_unpacked_root}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
  NO_CMAKE_FIND_ROOT_PATH)
find_library(GMP_LIBRARY NAMES ${gmp_names}
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} ${segments_unpacked_root}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
  NO_CMAKE_FIND_ROOT_PATH)
if(MPFR_INCLUDE_DIR AND GMP_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY AND NOT TARGET Mpfr::mpfr)
  add_library(Mpfr::gmp UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Mpfr::gmp PROPERTIES
    IMPORTED_LOCATION ${GMP_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${GMP_INCLUDE_DIR})
  add_library(Mpfr::mpfr UNKNOWN IMPORTED GLOBAL)
  set_target_properties(Mpfr::mpfr PROPERTIES
    IMPORTED_LOCATION ${MPFR_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MPFR_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES Mpfr::gmp)
endif()
