# Run by ctest as it starts (through a test include file written by
# zol_discover_tests): lists the test cases of one GoogleTest program and
# adds each as a test that runs that case alone. The list is made again
# only when the program is newer than it.
#   ZOL_LIST_SELF (the include file), ZOL_LIST_EXE, ZOL_LIST_PREFIX, ZOL_LIST_WORKDIR, ZOL_LIST_TIMEOUT,
#   ZOL_LIST_LABELS, ZOL_LIST_ENV (lists), ZOL_LIST_SLOW (a regular expression), ZOL_LIST_OUT (the file of tests)
if(NOT EXISTS "${ZOL_LIST_EXE}")
  add_test("${ZOL_LIST_PREFIX}NOT_BUILT" "${ZOL_LIST_EXE}")
  return()
endif()
if(NOT EXISTS "${ZOL_LIST_OUT}" OR NOT "${ZOL_LIST_OUT}" IS_NEWER_THAN "${ZOL_LIST_EXE}"
   OR NOT "${ZOL_LIST_OUT}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${ZOL_LIST_OUT}" IS_NEWER_THAN "${ZOL_LIST_SELF}")
  execute_process(COMMAND "${ZOL_LIST_EXE}" --gtest_list_tests
    WORKING_DIRECTORY "${ZOL_LIST_WORKDIR}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ZOL_LIST_EXE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
  endif()
  set(script "")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([A-Za-z_0-9/]+)")
      set(case "${suite}.${CMAKE_MATCH_1}")
      set(name "${ZOL_LIST_PREFIX}${case}")
      set(labels "${ZOL_LIST_LABELS}")
      if(ZOL_LIST_SLOW AND case MATCHES "${ZOL_LIST_SLOW}")
        list(APPEND labels slow)
      endif()
      string(APPEND script
        "add_test([==[${name}]==] [==[${ZOL_LIST_EXE}]==] [==[--gtest_filter=${case}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${ZOL_LIST_WORKDIR}]==]"
        " TIMEOUT ${ZOL_LIST_TIMEOUT} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]"
        " LABELS \"${labels}\" ENVIRONMENT \"${ZOL_LIST_ENV}\")\n")
      if(case MATCHES "(^|[./])DISABLED_")
        string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
      endif()
    endif()
  endforeach()
  file(WRITE "${ZOL_LIST_OUT}" "${script}")
endif()
include("${ZOL_LIST_OUT}")
