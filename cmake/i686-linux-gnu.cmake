# Linux on 32-bit x86 (Debian's i386), cross-compiled with Debian's
# i686-linux-gnu toolchain. The extended arithmetic is the x87's own, as on
# x86-64. The programs run directly where this machine's kernel starts
# 32-bit programs (tools/runs-32-bit-programs.sh), else under qemu-i386; a
# configure that names CMAKE_CROSSCOMPILING_EMULATOR itself decides for it.
set(SEGMENTS_CROSS_TRIPLE i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
if(DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  set(SEGMENTS_CROSS_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
else()
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../tools/runs-32-bit-programs.sh
    RESULT_VARIABLE segments_no_32_bit_programs)
  if(segments_no_32_bit_programs EQUAL 0)
    set(SEGMENTS_CROSS_EMULATOR "")
  else()
    set(SEGMENTS_CROSS_EMULATOR qemu-i386)
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
