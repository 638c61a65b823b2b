# Reads a row of the table of targets (tools/targets.tsv) into variables:
# segments_read_target_row(<name>) sets SEGMENTS_ROW_<column> for each
# column that the table's header names, empty where the row says "-" and
# for every column when no row has that name (a tree of no row's preset)
# or when the tree is built elsewhere than the rows say: the rows built by
# the host's compiler are the build machine's, whose processor the native
# row's emulator names (qemu-x86_64); the same preset built on another
# processor (inside a Debian root of IBM Z) is not the tree its row
# describes.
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
  if(fields AND NOT CMAKE_CROSSCOMPILING)
    list(FIND columns emulator emulator_index)
    file(STRINGS ${table} native_row REGEX "^native\t")
    string(REPLACE "\t" ";" native_fields "${native_row}")
    list(GET native_fields ${emulator_index} build_machine_emulator)
    if(NOT build_machine_emulator STREQUAL "qemu-${CMAKE_SYSTEM_PROCESSOR}")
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
