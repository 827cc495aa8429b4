# The C program's tests: libdimcfg installed into a prefix of the build tree,
# the program built against that prefix alone, then run over a fresh
# simulated platform. Included by tests/CMakeLists.txt.

set(api_c_source ${CMAKE_CURRENT_LIST_DIR})
set(api_c_root ${CMAKE_BINARY_DIR}/api-c)
set(api_c_prefix ${api_c_root}/prefix)
set(api_c_build ${api_c_root}/build)

add_test(NAME api_c_install
  COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${api_c_prefix})
set_tests_properties(api_c_install PROPERTIES FIXTURES_SETUP api_c_installed LABELS sim)

# The program gets this build's compiler, toolchain and sanitizers.
set(api_c_options -DDIMCFG_PREFIX=${api_c_prefix} -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
  -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER})
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND api_c_options -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
endif()
if(CMAKE_C_COMPILER_LAUNCHER)
  list(APPEND api_c_options -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER})
endif()
if(DIMCFG_SANITIZE)
  list(APPEND api_c_options "-DCMAKE_C_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=all"
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
add_test(NAME api_c_build
  COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${api_c_source} ${api_c_build}
    --build-generator ${CMAKE_GENERATOR} --build-noclean
    --build-options ${api_c_options})
set_tests_properties(api_c_build PROPERTIES
  FIXTURES_REQUIRED api_c_installed FIXTURES_SETUP api_c_built LABELS sim)

# The runner holds the session directory's lock and gives the program fresh
# state, configuration and per-boot directories.
add_executable(api_c_runner ${api_c_source}/runner/ApiCRunner.cpp)
target_include_directories(api_c_runner PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(api_c_runner PRIVATE os)
add_test(NAME api_c_program COMMAND api_c_runner ${api_c_build}/dimcfg-api-c${CMAKE_EXECUTABLE_SUFFIX})
set_tests_properties(api_c_program PROPERTIES
  FIXTURES_REQUIRED "api_c_installed;api_c_built" LABELS sim TIMEOUT 120)
