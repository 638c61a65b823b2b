# Reads a row of the table of targets (tools/targets.tsv) into variables:
# segments_read_target_row(<name>) sets SEGMENTS_ROW_<column> for each
# column that the table's header names, empty where the row says "-" and
# for every column when no row has that name (a tree of no row's preset)
# or when the row is another processor's: a tree built for the machine it
# runs on whose row names the emulator of another processor is that
# preset built elsewhere (the native preset inside a Debian root of IBM Z),
# whose program the row does not describe.
function(segments_read_target_row name)
  set(table ${PROJECT_SOURCE_DIR}/tools/targets.tsv)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} header REGEX "^# name\t")
  string(REGEX REPLACE "^# " "" header "${header}")
  string(REPLACE "\t" ";" columns "${header}")
  set(fields "")
  if(name)
    file(STRINGS ${table} row REGEX "^${name}\t")
    string(REPLACE "\t" ";" fields "${row}")
  endif()
  list(FIND columns emulator emulator_index)
  if(fields AND NOT CMAKE_CROSSCOMPILING)
    list(GET fields ${emulator_index} emulator)
    if(NOT emulator STREQUAL "-" AND NOT emulator STREQUAL "qemu-${CMAKE_SYSTEM_PROCESSOR}")
      set(fields "")
    endif()
  endif()
  foreach(column IN LISTS columns)
    set(value "")
    if(fields)
      list(POP_FRONT fields value)
    endif()
    if(value STREQUAL "-")
      set(value "")
    endif()
    set(SEGMENTS_ROW_${column} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()
