# dimcfg_add_library(<name> DIRS <dir>... [DEPS <target>...]
#                    [CALLS_UP <target>...])
#
# A layer's static library from the sources of its folders. Sources are
# found by glob so that adding a file to a layer touches no build list.
#
# DEPS are the libraries of this layer's own or lower layers that it calls;
# they never form a cycle. CALLS_UP are the higher layers that the few calls
# up of the design reach (cmake/CheckLayers.cmake lists each with its
# reason): they are linked the same way, and since the higher layer calls
# down again, CMake repeats the libraries of that cycle on the link line.
function(dimcfg_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;CALLS_UP" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/LibraryAnchor.cpp)
  endif()
  # Compiled once: the objects make both the layer's static library, which
  # the tests link, and their share of libdimcfg.
  add_library(${name}_objects OBJECT ${sources})
  target_include_directories(${name}_objects PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/MdePkg/Include)
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/MdePkg/Include)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_CALLS_UP})
  set_property(GLOBAL APPEND PROPERTY DIMCFG_LAYERS ${name})
endfunction()

# dimcfg_add_test(<name> DIRS <dir>... LIBS <target>... [LABELS <label>])
#
# One test program per source folder; every test runs in its own process so
# that process-wide state cannot leak from one test into the next. Every test
# of the program carries the label (`ctest -L <label>` runs them alone); the
# Windows build labels its whole test directory windows besides
# (tests/CMakeLists.txt).
function(dimcfg_add_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;LABELS" ${ARGN})
  list(LENGTH ARG_LABELS label_count)
  if(label_count GREATER 1)
    # The discovery script would take a list of labels apart into separate
    # property arguments.
    message(FATAL_ERROR "dimcfg_add_test(${name}): one label per test program")
  endif()
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set(properties TIMEOUT 120)
  if(ARG_LABELS)
    list(APPEND properties LABELS ${ARG_LABELS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
