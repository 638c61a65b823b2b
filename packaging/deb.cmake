# The Debian package of a Linux target: segments_<version>_<arch>.deb.
#
# The Debian architecture is the package column of the tree's row of
# tools/targets.tsv: CPack would take it from the build machine, so that the
# cross-built arm64 program would be labelled amd64. A tree of no package
# row ships nothing: built for this machine it is packed for this machine's
# architecture, as CPack asks dpkg (its package tests still run), and a
# cross-built one gets no .deb that could carry a wrong label.
include(${PROJECT_SOURCE_DIR}/cmake/targets.cmake)
segments_read_target_row("${SEGMENTS_TARGET}")
if(SEGMENTS_ROW_package)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SEGMENTS_ROW_package})
elseif(CMAKE_CROSSCOMPILING)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the segments authors <segments@example.org>")
# The program is static: no Depends, and no library search that would add one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
# CPack puts the summary in front of this, as the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "segments reads two line segments, eight integers, from standard input and
writes whether they meet: No, or Yes and, when they cross at a single point,
that point with three decimals. The verdict is exact at any 32-bit
coordinate, and the output is the same byte for byte on every platform.")
# Debian's checker wants binaries without symbols. CPack moves the debug
# information into a second package, segments-dbgsym_<version>_<arch>.ddeb,
# as /usr/lib/debug/.build-id/<first two hex digits>/<the rest>.debug, and
# strips the program; the addresses of the code, which run-time error
# messages report, do not change. The target's own binutils read and split
# a program of its processor.
set(CPACK_STRIP_FILES FALSE)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_OBJCOPY_EXECUTABLE ${CMAKE_OBJCOPY})
set(CPACK_READELF_EXECUTABLE ${CMAKE_READELF})

# The staging tree is turned into what Debian expects (a compressed manual
# page and changelog, the copyright file, fixed times and modes) just before
# CPack archives it.
set(SEGMENTS_PACKAGING_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(SEGMENTS_SOURCE_DIR ${PROJECT_SOURCE_DIR})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/deb-stage.cmake.in ${PROJECT_BINARY_DIR}/packaging/deb-stage.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/packaging/deb-stage.cmake)
