# cmake [-DSOURCE_DIR=<tree>] -P cmake/CheckLayers.cmake
#
# The layering of the tree, checked from its own files with nothing but
# CMake. The layers, each calling only downward:
#   MdePkg < os < shim < common < core < driver < cli < api < app
# with the simulator (sim/) beside the base library, reached only through
# os/simplatform/ (it may read the system's headers, as it plays the
# hardware the system expects). It fails on:
# - an #include line that points up a layer and is not one of the
#   exceptions below, and an include of sim/ from outside sim/ and
#   os/simplatform/;
# - an exception that matches no include line any more;
# - a static library whose DEPS name a library of a higher layer, DEPS that
#   form a cycle, and a CALLS_UP that no exception of its folder backs;
# - a system test (_WIN32, __linux__) outside os/, sim/ and the public header.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(layer_folders MdePkg sim os shim common core driver cli api app)
set(rank_MdePkg 0)
set(rank_sim 0)
set(rank_os 1)
set(rank_shim 2)
set(rank_common 3)
set(rank_core 4)
set(rank_driver 5)
set(rank_cli 6)
set(rank_api 7)
set(rank_app 8)

set(exceptions)
# allow(<including file> <included file>): an include up the layers that the
# design keeps; the comment above each group says why.
macro(allow from to)
  list(APPEND exceptions "${from}|${to}")
endmacro()

# The command record travels with the pass-through as it is: the boundary
# sends it, the shim's entry takes it, the playback session stores it. A
# record only, no code of the module core.
allow(os/Os.h core/FwCmdRecord.h)
allow(shim/PassThru.h core/FwCmdRecord.h)
allow(common/PbrRecords.h core/FwCmdRecord.h)

# The table fetch hands its tables to the module core's parser and records
# them in the playback session, or replays them from it.
allow(shim/AcpiTables.cpp core/AcpiParsing.h)
allow(shim/AcpiTables.cpp core/PlatformTables.h)
allow(shim/AcpiTables.cpp common/PbrRecords.h)

# The pass-through entry records into and replays from the playback session.
allow(shim/PassThru.cpp common/PbrRecords.h)
allow(shim/PbrMode.h common/Pbr.h)

# The module core reaches the transport attributes, which the configuration
# protocol holds, through the protocol's own operations.
allow(core/TransportAttribs.cpp driver/NvmDimmConfig.h)
allow(core/DimmInventory.cpp driver/NvmDimmConfig.h)

# The raw table printers read the parsers' records of the three tables and
# step through the PMTT as the parsers do.
# Records only (their headers need no more than the base types), so they
# could move down beside the base types with the table layouts they use.
allow(common/AcpiPrinter.h core/ParsedAcpiTables.h)
allow(common/AcpiPrinterPmtt.cpp core/PmttWalk.h)

# The sensor table and the region member list read the driver through the
# configuration protocol's operations, whose table the driver defines (the
# operations take the module core's records). The headers name the protocol
# only by its type, from MdePkg.
allow(common/Sensors.cpp driver/NvmDimmConfig.h)
allow(common/RecordText.cpp driver/NvmDimmConfig.h)

set(problems)
set(used_exceptions)
set(include_count 0)

# The folder a path of the tree starts with, or "" outside the layers.
function(top_folder path out)
  string(REGEX MATCH "^[^/]+" top "${path}")
  if(NOT DEFINED rank_${top})
    set(top "")
  endif()
  set(${out} "${top}" PARENT_SCOPE)
endfunction()

# The file of the tree an include names, as layers see it: from the tree's
# root, from MdePkg/Include, or beside the including file; "" for none.
function(resolve_include from target out)
  get_filename_component(dir "${from}" DIRECTORY)
  foreach(candidate "${target}" "MdePkg/Include/${target}" "${dir}/${target}")
    get_filename_component(full "${SOURCE_DIR}/${candidate}" ABSOLUTE)
    if(EXISTS "${full}" AND NOT IS_DIRECTORY "${full}")
      file(RELATIVE_PATH rel "${SOURCE_DIR}" "${full}")
      set(${out} "${rel}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# --- Include lines and system tests -----------------------------------------

set(sources)
foreach(folder IN LISTS layer_folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h"
       "${SOURCE_DIR}/${folder}/*.c" "${SOURCE_DIR}/${folder}/*.hpp")
  list(APPEND sources ${found})
endforeach()

foreach(source IN LISTS sources)
  top_folder("${source}" from_top)
  file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      continue()
    endif()
    math(EXPR include_count "${include_count} + 1")
    resolve_include("${source}" "${CMAKE_MATCH_1}" target)
    if(target STREQUAL "")
      continue()
    endif()
    top_folder("${target}" to_top)
    if(to_top STREQUAL "" OR from_top STREQUAL "")
      continue()
    endif()
    if(to_top STREQUAL "sim" AND NOT from_top STREQUAL "sim" AND NOT source MATCHES "^os/simplatform/")
      list(APPEND problems "${source} includes ${target}: the simulator is reached only through os/simplatform/")
    elseif(rank_${to_top} GREATER rank_${from_top} AND NOT from_top STREQUAL "sim")
      if("${source}|${target}" IN_LIST exceptions)
        list(APPEND used_exceptions "${source}|${target}")
      else()
        list(APPEND problems "${source} includes ${target}: ${from_top}/ may not include from the higher layer ${to_top}/")
      endif()
    endif()
  endforeach()

  # The public header stands alone in its callers' builds, where the
  # library's own system layer is not there to ask.
  if(NOT from_top STREQUAL "os" AND NOT from_top STREQUAL "sim" AND NOT source MATCHES "^api/include/")
    file(STRINGS "${SOURCE_DIR}/${source}" tests REGEX "(^|[^A-Za-z0-9_])(_WIN32|__linux__)([^A-Za-z0-9_]|$)")
    if(tests)
      list(APPEND problems "${source} tests for the system (_WIN32, __linux__): that belongs behind os/Os.h")
    endif()
  endif()
endforeach()

foreach(exception IN LISTS exceptions)
  if(NOT exception IN_LIST used_exceptions)
    string(REPLACE "|" " includes " text "${exception}")
    list(APPEND problems "exception not needed any more, remove it from cmake/CheckLayers.cmake: ${text}")
  endif()
endforeach()

# --- Static libraries ---------------------------------------------------------

# Each layer's CMakeLists.txt names its libraries with dimcfg_add_library.
# Variables set or appended in the file count with every value they get in
# any branch, so that the DEPS of every configuration are checked.
set(libraries)
foreach(folder IN LISTS layer_folders)
  file(GLOB_RECURSE lists LIST_DIRECTORIES false "${SOURCE_DIR}/${folder}/CMakeLists.txt")
  foreach(list_file IN LISTS lists)
    file(READ "${list_file}" content)
    string(REGEX REPLACE "#[^\n]*" "" content "${content}")
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(set|list|dimcfg_add_library|target_link_libraries)[ \t]*\\([^)]*\\)"
           calls "${content}")
    set(variables)
    foreach(call IN LISTS calls)
      string(REGEX REPLACE "^[^a-z_]?([a-z_]+)[ \t]*\\(([^)]*)\\)$" "\\1" command "${call}")
      string(REGEX REPLACE "^[^a-z_]?([a-z_]+)[ \t]*\\(([^)]*)\\)$" "\\2" arguments "${call}")
      string(REGEX REPLACE "[ \t\r\n]+" ";" arguments "${arguments}")
      list(FILTER arguments EXCLUDE REGEX "^$")
      # Variables used here take the values collected so far.
      set(expanded)
      foreach(argument IN LISTS arguments)
        if(argument MATCHES "^\\$\\{([A-Za-z0-9_]+)\\}$")
          list(APPEND expanded ${var_${CMAKE_MATCH_1}})
        else()
          list(APPEND expanded "${argument}")
        endif()
      endforeach()
      if(command STREQUAL "set")
        list(POP_FRONT expanded name)
        list(APPEND var_${name} ${expanded})
        list(APPEND variables ${name})
      elseif(command STREQUAL "list")
        list(POP_FRONT expanded operation name)
        if(operation STREQUAL "APPEND")
          list(APPEND var_${name} ${expanded})
          list(APPEND variables ${name})
        endif()
      elseif(command STREQUAL "dimcfg_add_library")
        list(POP_FRONT expanded name)
        list(APPEND libraries ${name})
        set(folder_${name} ${folder})
        set(deps_${name})
        set(calls_up_${name})
        set(section "")
        foreach(argument IN LISTS expanded)
          if(argument MATCHES "^(DIRS|DEPS|CALLS_UP)$")
            set(section ${argument})
          elseif(section STREQUAL "DEPS")
            list(APPEND deps_${name} ${argument})
          elseif(section STREQUAL "CALLS_UP")
            list(APPEND calls_up_${name} ${argument})
          endif()
        endforeach()
      elseif(command STREQUAL "target_link_libraries")
        # A layer linked by hand counts as one of its DEPS.
        list(POP_FRONT expanded name)
        list(APPEND extra_deps_${name} ${expanded})
      endif()
    endforeach()
    foreach(name IN LISTS variables)
      unset(var_${name})
    endforeach()
  endforeach()
endforeach()

foreach(library IN LISTS libraries)
  list(APPEND deps_${library} ${extra_deps_${library}})
  list(FILTER deps_${library} EXCLUDE REGEX "^(PUBLIC|PRIVATE|INTERFACE)$")
  set(layer_deps)
  foreach(dep IN LISTS deps_${library})
    if(NOT dep IN_LIST libraries)
      # A system library.
      continue()
    endif()
    list(APPEND layer_deps ${dep})
    set(from_top ${folder_${library}})
    set(to_top ${folder_${dep}})
    if(rank_${to_top} GREATER rank_${from_top})
      list(APPEND problems "library ${library} (${from_top}/) has ${dep} (${to_top}/, a higher layer) in its DEPS")
    endif()
  endforeach()
  set(deps_${library} ${layer_deps})

  foreach(up IN LISTS calls_up_${library})
    set(from_top ${folder_${library}})
    set(to_top ${folder_${up}})
    if(NOT up IN_LIST libraries OR NOT rank_${to_top} GREATER rank_${from_top})
      list(APPEND problems "library ${library}: CALLS_UP ${up} is no library of a higher layer; a lower one belongs in DEPS")
      continue()
    endif()
    set(backed FALSE)
    foreach(exception IN LISTS exceptions)
      if(exception MATCHES "^${from_top}/[^|]*\\|${to_top}/")
        set(backed TRUE)
      endif()
    endforeach()
    if(NOT backed)
      list(APPEND problems "library ${library}: CALLS_UP ${up}, but no exception lets ${from_top}/ include from ${to_top}/")
    endif()
  endforeach()
endforeach()

# Cycles among the DEPS: take away, again and again, every library that
# needs none of the others left or that none of them needs; what stays is on
# a cycle.
set(remaining ${libraries})
set(progress TRUE)
while(progress)
  set(progress FALSE)
  foreach(library IN LISTS remaining)
    set(needs FALSE)
    set(needed FALSE)
    foreach(other IN LISTS remaining)
      if(other STREQUAL library)
        continue()
      endif()
      if(other IN_LIST deps_${library})
        set(needs TRUE)
      endif()
      if(library IN_LIST deps_${other})
        set(needed TRUE)
      endif()
    endforeach()
    if(NOT needs OR NOT needed)
      list(REMOVE_ITEM remaining ${library})
      set(progress TRUE)
    endif()
  endforeach()
endwhile()
if(remaining)
  list(JOIN remaining ", " text)
  list(APPEND problems "the DEPS of these libraries form a cycle: ${text}")
endif()

list(LENGTH libraries library_count)
list(LENGTH exceptions exception_count)
if(problems)
  list(LENGTH problems problem_count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "Layering: ${problem_count} problem(s):\n  ${text}\n")
endif()
message(STATUS "Layering holds: ${include_count} include lines, ${exception_count} exceptions, ${library_count} libraries")
