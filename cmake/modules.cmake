# quelto_module(NAME DEPS ...): one static library per folder src/NAME, built
# from its *.cpp files and those of src/NAME/${QUELTO_OS_DIR}; the *_test.cpp
# files of the same folders form the test program NAME_tests, except the
# *_serial_test.cpp files: they change state of the whole machine (or Wine
# prefix) that other test programs read, so they form NAME_serial_tests,
# which CTest runs while nothing else runs.

function(quelto_third_party_includes target)
  # The cross compiler must not see /usr/include: give it a folder that holds
  # exactly the header-only libraries we use.
  set(dir ${CMAKE_BINARY_DIR}/third_party_include)
  file(MAKE_DIRECTORY ${dir})
  foreach(item nlohmann toml++)
    if(NOT EXISTS ${dir}/${item})
      file(CREATE_LINK /usr/include/${item} ${dir}/${item} SYMBOLIC)
    endif()
  endforeach()
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/third_party/httplib/httplib.h)
    message(FATAL_ERROR "third_party/httplib/httplib.h is missing: run scripts/install-deps.sh")
  endif()
  target_include_directories(${target} SYSTEM INTERFACE ${dir} ${CMAKE_SOURCE_DIR}/third_party/httplib)
endfunction()

# Precompiled headers: the standard, JSON and test headers that nearly every
# file includes are compiled once per build and reused by every module. Only
# the plain debug build uses them (option QUELTO_PCH): there parsing is a
# third of each file's time. Optimised and sanitizer builds spend their time
# elsewhere, and at -O1 and above gcc 12 reports false bounds and overflow
# warnings in libstdc++ code reached through a precompiled header. A
# precompiled header that does not fit a file's flags is reported
# (-Winvalid-pch), so a flag that differs shows at once.
set(QUELTO_PCH_STD <algorithm> <chrono> <cstdint> <cstring> <expected> <filesystem> <functional>
                   <map> <memory> <mutex> <optional> <string> <string_view> <thread> <vector>)
function(quelto_pch_targets)
  if(NOT QUELTO_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/quelto_pch_stub.cpp)
  if(NOT EXISTS ${stub})
    file(WRITE ${stub} "// Compiles the precompiled headers and nothing else.\n")
  endif()
  add_library(quelto_pch_lib OBJECT ${stub})
  target_link_libraries(quelto_pch_lib PRIVATE quelto_options)
  target_precompile_headers(quelto_pch_lib PRIVATE ${QUELTO_PCH_STD} <nlohmann/json.hpp>)
  if(QUELTO_TESTS)
    add_library(quelto_pch_test OBJECT ${stub})
    target_link_libraries(quelto_pch_test PRIVATE quelto_options GTest::gmock GTest::gtest)
    target_compile_options(quelto_pch_test PRIVATE ${QUELTO_TEST_COMPILE_OPTIONS})
    target_precompile_headers(quelto_pch_test PRIVATE ${QUELTO_PCH_STD} <nlohmann/json.hpp>
                                                      <gtest/gtest.h> <gmock/gmock.h>)
  endif()
endfunction()

# Reuses the precompiled headers of `kind` (lib or test) in `target`.
function(quelto_use_pch target kind)
  if(TARGET quelto_pch_${kind})
    target_precompile_headers(${target} REUSE_FROM quelto_pch_${kind})
  endif()
endfunction()

# quelto_register_tests(TARGET [SERIAL]): SERIAL runs the program's tests
# while no other test runs.
function(quelto_register_tests target)
  target_compile_options(${target} PRIVATE ${QUELTO_TEST_COMPILE_OPTIONS})
  set(serial FALSE)
  if("SERIAL" IN_LIST ARGN)
    set(serial TRUE)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # One CTest entry per program under Wine: each process start costs.
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES RUN_SERIAL ${serial})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL ${serial})
  endif()
endfunction()

function(quelto_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/src/${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/${QUELTO_OS_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/${QUELTO_OS_DIR}/*_test.cpp)
  set(serial_tests ${tests})
  list(FILTER serial_tests INCLUDE REGEX "_serial_test\\.cpp$")
  list(FILTER tests EXCLUDE REGEX "_serial_test\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "_(test|fuzz)\\.cpp$")
  set(deps)
  foreach(d ${M_DEPS})
    if(TARGET quelto_${d})
      list(APPEND deps quelto_${d})
    else()
      list(APPEND deps ${d})
    endif()
  endforeach()
  if(srcs)
    add_library(quelto_${name} STATIC ${srcs})
    target_link_libraries(quelto_${name} PUBLIC quelto_options ${deps})
    quelto_use_pch(quelto_${name} lib)
  else()
    add_library(quelto_${name} INTERFACE)
    target_link_libraries(quelto_${name} INTERFACE quelto_options ${deps})
  endif()
  if(tests AND QUELTO_TESTS)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE quelto_${name} quelto_testsupport quelto_fake_relay
                                                GTest::gmock GTest::gtest_main)
    quelto_use_pch(${name}_tests test)
    quelto_register_tests(${name}_tests)
  endif()
  if(serial_tests AND QUELTO_TESTS)
    add_executable(${name}_serial_tests ${serial_tests})
    target_link_libraries(${name}_serial_tests PRIVATE quelto_${name} quelto_testsupport quelto_fake_relay
                                                       GTest::gmock GTest::gtest_main)
    quelto_use_pch(${name}_serial_tests test)
    quelto_register_tests(${name}_serial_tests SERIAL)
  endif()
endfunction()

# Libraries under tools/NAME (everything but main.cpp and tests), with the
# files of tools/NAME/${QUELTO_OS_DIR} for this system.
function(quelto_support_library name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/tools/${name})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/${QUELTO_OS_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "(_test\\.cpp|/main\\.cpp)$")
  list(TRANSFORM M_DEPS PREPEND quelto_)
  if(WIN32)
    list(APPEND M_DEPS ws2_32)
  endif()
  if(srcs)
    add_library(quelto_${name} STATIC ${srcs})
    target_link_libraries(quelto_${name} PUBLIC quelto_options ${M_DEPS})
    quelto_use_pch(quelto_${name} lib)
  else()
    add_library(quelto_${name} INTERFACE)
    target_link_libraries(quelto_${name} INTERFACE quelto_options ${M_DEPS})
  endif()
  if(EXISTS ${dir}/main.cpp)
    add_executable(${name} ${dir}/main.cpp)
    target_link_libraries(${name} PRIVATE quelto_${name})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(tests AND QUELTO_TESTS)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE quelto_${name} quelto_testsupport GTest::gmock GTest::gtest_main)
    quelto_use_pch(${name}_tests test)
    quelto_register_tests(${name}_tests)
  endif()
endfunction()
