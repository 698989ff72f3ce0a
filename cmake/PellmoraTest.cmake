# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# pellmora_add_test(NAME <target> SOURCES <source>... [LIBRARIES <library>...]
#                   [OWN_MAIN] [RUNS_CALC] [TEST_PREFIX <prefix>] [LONG_TESTS <regex>]
#                   [ENVIRONMENT <NAME=value>...]
#                   [PROPERTIES <property> <value>...])
# A GoogleTest program and one ctest test per test case in it. The program links the
# libraries, pellmora_settings and GTest::gtest_main, or GTest::gtest with OWN_MAIN when it
# has a main of its own. RUNS_CALC builds pellmora-calc first and passes its path as
# PELLMORA_CALC_BINARY where pellmora-calc is built. ENVIRONMENT and PROPERTIES apply to every
# test case. The test cases whose names match LONG_TESTS carry the label long (in place of any
# other), which the quick loop, ctest -LE long, leaves out.
function(pellmora_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "OWN_MAIN;RUNS_CALC"
                        "NAME;TEST_PREFIX;LONG_TESTS"
                        "SOURCES;LIBRARIES;ENVIRONMENT;PROPERTIES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "pellmora_add_test: NAME and SOURCES are needed; "
                        "unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${arg_NAME} ${arg_SOURCES})
  if(arg_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBRARIES} pellmora_settings ${gtest})
  # Without the console (a build with no Qt) such a program runs its in-process tests alone.
  if(arg_RUNS_CALC AND TARGET pellmora-calc)
    target_compile_definitions(${arg_NAME}
                               PRIVATE PELLMORA_CALC_BINARY="$<TARGET_FILE:pellmora-calc>")
    add_dependencies(${arg_NAME} pellmora-calc)
  endif()
  set(prefix)
  if(arg_TEST_PREFIX)
    set(prefix TEST_PREFIX ${arg_TEST_PREFIX})
  endif()
  set(properties)
  if(arg_PROPERTIES)
    set(properties PROPERTIES ${arg_PROPERTIES})
  endif()
  gtest_discover_tests(${arg_NAME} DISCOVERY_TIMEOUT 60 ${prefix} ${properties})
  if(arg_ENVIRONMENT)
    # gtest_discover_tests would split a list-valued property into properties of its own,
    # so the environment is set on the discovered tests by a script ctest reads after them.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}_environment.cmake)
    file(CONFIGURE OUTPUT ${script} @ONLY CONTENT [[
if(@arg_NAME@_TESTS)
  set_tests_properties(${@arg_NAME@_TESTS} PROPERTIES ENVIRONMENT [==[@arg_ENVIRONMENT@]==])
endif()
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
  if(arg_LONG_TESTS)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}_long.cmake)
    file(CONFIGURE OUTPUT ${script} @ONLY CONTENT [[
foreach(test IN LISTS @arg_NAME@_TESTS)
  if(test MATCHES [==[@arg_LONG_TESTS@]==])
    set_tests_properties(${test} PROPERTIES LABELS long)
  endif()
endforeach()
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# pellmora_runs_no_product_code(<test>...): marks checks that run none of the product's code
# (lint, the generators, the package builds) with the label no_product_code, which the
# sanitizer run (sanitize_ctest_selection in scripts/lib.sh) leaves out.
function(pellmora_runs_no_product_code)
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS no_product_code)
endfunction()
