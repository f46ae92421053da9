# Helpers shared by the CMake files of the project.

# The core folders must never see Qt, and only the console sees the main
# window's header, and src/backup sees only common/ and backup/. A check
# runs in every build and fails it on any of these.
set(ZOL_CORE_DIRS common monitor console telnet settings backup)
set(ZOL_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
add_custom_target(check_core_includes ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/src -P ${CMAKE_SOURCE_DIR}/cmake/check_core_includes.cmake
  COMMENT "Checking the include rules of the core folders")

# zol_test(<name> SOURCES ... [LIBS ...]) - one GoogleTest executable whose
# test cases are ctest tests of their own (zol_discover_tests).
function(zol_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  zol_discover_tests(${name})
endfunction()

# zol_discover_tests(<target> [LABELS ...] [TIMEOUT seconds] [ENVIRONMENT ...])
# - every test case of a GoogleTest executable as a ctest test of its own,
# named "<target>/<Suite>.<Case>", labelled with the given labels (so that
# `ctest -L <label>` and `-LE <label>` pick or leave them), run in
# ZOL_TEST_WORKDIR when it is set. The cases whose "<Suite>.<Case>" matches
# the regular expression ZOL_SLOW_CASES_<target> (when set) are also
# labelled slow. ctest lists the cases when it starts
# (cmake/list_test_cases.cmake), so a build never runs a test program.
# (GoogleTest's gtest_discover_tests loses the list separators of LABELS and
# ENVIRONMENT on the way to its test file, hence a listing of our own.)
function(zol_discover_tests target)
  cmake_parse_arguments(T "" "TIMEOUT" "LABELS;ENVIRONMENT" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(env ZOL_SOURCE_DIR=${CMAKE_SOURCE_DIR} ZOL_BINARY_DIR=${CMAKE_BINARY_DIR} ${T_ENVIRONMENT})
  set(workdir ${CMAKE_CURRENT_BINARY_DIR})
  if(ZOL_TEST_WORKDIR)
    set(workdir ${ZOL_TEST_WORKDIR})
  endif()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_cases_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(ZOL_LIST_SELF [==[${include_file}]==])
set(ZOL_LIST_EXE [==[$<TARGET_FILE:${target}>]==])
set(ZOL_LIST_PREFIX [==[${target}/]==])
set(ZOL_LIST_WORKDIR [==[${workdir}]==])
set(ZOL_LIST_TIMEOUT [==[${T_TIMEOUT}]==])
set(ZOL_LIST_LABELS [==[${target};${T_LABELS}]==])
set(ZOL_LIST_SLOW [==[${ZOL_SLOW_CASES_${target}}]==])
set(ZOL_LIST_ENV [==[${env}]==])
set(ZOL_LIST_OUT [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.cmake]==])
include([==[${ZOL_CMAKE_DIR}/list_test_cases.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# With ZOL_TEST_WORKDIR set, every test of the calling folder runs in that
# folder instead of its build folder; scripts/test gives an empty one and
# fails when a test leaves anything in it.
set(ZOL_TEST_WORKDIR "" CACHE PATH "Folder every test runs in (empty: each test's build folder)")
function(zol_tests_in_workdir)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(ZOL_TEST_WORKDIR AND tests)
    set_tests_properties(${tests} PROPERTIES WORKING_DIRECTORY ${ZOL_TEST_WORKDIR})
  endif()
endfunction()
