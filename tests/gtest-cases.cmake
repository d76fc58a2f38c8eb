# SPDX-License-Identifier: MIT
# ostrane_gtest_cases(RUN PROGRAM COMMAND command... [LIST command...] [XML_PREFIX PREFIX]
#                     [CASE_PROPERTIES ...]): PROGRAM's cases run once, by the test RUN (the
# command, then GoogleTest's options: see gtest-cases.sh), and each case is then a test of its
# own, RUN.Suite.Case, that reports its result from that run: passed, failed, or skipped with its
# reason. The cases are listed once the program is built, by the LIST command (COMMAND when not
# given). XML_PREFIX goes before the report's path where the program names files otherwise (Z:
# under Wine). The caller sets the RUN test's other properties.
set(OSTRANE_GTEST_CASES ${CMAKE_CURRENT_LIST_DIR}/gtest-cases.sh)
set(OSTRANE_GTEST_CASES_IN ${CMAKE_CURRENT_LIST_DIR}/gtest-cases.cmake.in)
function(ostrane_gtest_cases run program)
    cmake_parse_arguments(ARG "" "XML_PREFIX" "COMMAND;LIST;CASE_PROPERTIES" ${ARGN})
    set(cases ${CMAKE_CURRENT_BINARY_DIR}/${run}.cases)
    set(report ${CMAKE_CURRENT_BINARY_DIR}/${run}.xml)
    set(list ${ARG_COMMAND})
    if(ARG_LIST)
        set(list ${ARG_LIST})
    endif()
    add_custom_command(TARGET ${program} POST_BUILD
                       COMMAND bash ${OSTRANE_GTEST_CASES} list ${cases} ${list}
                       BYPRODUCTS ${cases} VERBATIM)
    add_test(NAME ${run} COMMAND bash ${OSTRANE_GTEST_CASES} run ${report}
                                 ${ARG_XML_PREFIX}${report} ${ARG_COMMAND})
    set_tests_properties(${run} PROPERTIES FIXTURES_SETUP ${run})
    set(script ${OSTRANE_GTEST_CASES})
    string(REPLACE ";" " " case_properties "${ARG_CASE_PROPERTIES}")
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${run}_cases.cmake)
    configure_file(${OSTRANE_GTEST_CASES_IN} ${include} @ONLY)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
