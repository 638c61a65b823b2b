# GoogleTest: the installed package for native builds; Debian's sources
# built with the target's own compiler when cross-compiling.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest REQUIRED)
else()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # WebAssembly under WASI: one thread, no C++ exceptions (throwing needs the
  # exception-handling proposal, which the toolchain lacks), and no dup or
  # mkstemp for capturing the standard streams. Death tests are off there
  # already: there is no process to fork.
  set(googletest_wasi OFF)
  if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
    set(googletest_wasi ON)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(googletest_wasi)
    foreach(library gtest gtest_main gmock gmock_main)
      # After GoogleTest's own -fexceptions, so this one wins; public, so
      # that the tests see GoogleTest's headers as the library was built.
      target_compile_options(${library} PUBLIC -fno-exceptions)
      target_compile_definitions(${library} PUBLIC GTEST_HAS_STREAM_REDIRECTION=0)
    endforeach()
  endif()
  # Newer sources name their targets GTest::... themselves.
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
    add_library(GTest::gmock ALIAS gmock)
  endif()
endif()
include(GoogleTest)
