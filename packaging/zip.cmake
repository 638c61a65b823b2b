# The Windows zip: segments-<version>-win32.zip or -win64.zip, one folder
# of that name with segments.exe, README.md and LICENSE.txt.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_SYSTEM_NAME win32)
endif()
set(CPACK_GENERATOR ZIP)
