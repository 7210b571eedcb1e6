# reedwise_add_test(NAME SOURCES a.cpp ... LIBS lib ... [LABELS l ...] [TIMEOUT s] [OWN_SESSION])
# One Qt Test executable per call, registered with CTest. GUI tests run offscreen
# unless the test names another platform (the end-to-end tests use Xvfb). An end-to-end test
# with OWN_SESSION gets a screen, buses and sound server of its own (tests/support/
# own_session.sh): it needs neither the shared ones nor the machine to itself.
function(reedwise_add_test name)
  cmake_parse_arguments(T "OWN_SESSION" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(T_OWN_SESSION)
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own_session.sh $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # Later entries win, so a test's own ENVIRONMENT can switch to the xcb platform.
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/ubsan.supp"
    "REEDWISE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    ${T_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  # The other end-to-end tests share one sound server and display: one at a time, so that no
  # test hears another's notes. They also run alone: they measure timing (note onsets, gaps,
  # the meter's latency) that a machine busy with the sanitizer unit tests would blur.
  if("e2e" IN_LIST T_LABELS AND NOT T_OWN_SESSION)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK test_services RUN_SERIAL TRUE)
  endif()
endfunction()

# reedwise_add_atspi_test(NAME SCRIPT file.py [CASES f ...] [TIMEOUT s] [ENVIRONMENT ...]
#                         [OWN_SESSION])
# An end-to-end script that drives the real program through the accessibility bus, as a
# screen reader does. It runs with Debian's python3 (pyatspi and numpy live there). CASES
# names the script's test functions to run (all when empty).
function(reedwise_add_atspi_test name)
  cmake_parse_arguments(T "OWN_SESSION" "SCRIPT;TIMEOUT" "ENVIRONMENT;CASES" ${ARGN})
  if(T_OWN_SESSION)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/own_session.sh
             /usr/bin/python3 ${T_SCRIPT} ${T_CASES})
  else()
    add_test(NAME ${name} COMMAND /usr/bin/python3 ${T_SCRIPT} ${T_CASES})
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK test_services RUN_SERIAL TRUE)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "e2e"
    ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/support;REEDWISE_EXECUTABLE=$<TARGET_FILE:reedwise>;REEDWISE_SOURCE_DIR=${PROJECT_SOURCE_DIR};ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/ubsan.supp;${T_ENVIRONMENT}")
endfunction()
