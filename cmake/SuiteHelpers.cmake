# Shared helpers for module CMakeLists files.

# Adds each folder below ROOTS that has a CMakeLists.txt; descends into those without.
function(suite_add_modules_in dir)
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
    return()
  endif()
  file(GLOB children LIST_DIRECTORIES true ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(name ${child} NAME)
    if(IS_DIRECTORY ${child} AND NOT name STREQUAL "tests" AND NOT name MATCHES "^\\.")
      suite_add_modules_in(${child})
    endif()
  endforeach()
endfunction()

function(suite_add_modules)
  foreach(root ${ARGN})
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${root})
      suite_add_modules_in(${CMAKE_SOURCE_DIR}/${root})
    endif()
  endforeach()
endfunction()

# Run-time options of the sanitizers for every test when SUITE_SANITIZE is
# set: failures end the test, and the suppression files of cmake/sanitize
# silence the known reports from outside our code. The same options are
# built into every program of a sanitizer build (cmake/sanitize/
# SanitizerDefaults.cmake), so a test made with a plain add_test, a
# build-time tool and a program a test starts get them without this.
function(suite_sanitizer_env out)
  set(env "")
  if(SUITE_SANITIZE)
    set(dir ${CMAKE_SOURCE_DIR}/cmake/sanitize)
    list(APPEND env
      # A sized delete of the wrong size from inside log4cxx is let through
      # by the programs themselves (cmake/sanitize/SanitizerDefaults.cpp.in).
      "ASAN_OPTIONS=detect_leaks=1"
      "LSAN_OPTIONS=suppressions=${dir}/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=${dir}/ubsan.supp")
  endif()
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# Build-time tools that start a Qt GUI application (the picture drawers):
# without a runtime folder in the session, Qt makes one in the temporary
# folder and leaves it there. They run with a private one below the build:
#   COMMAND ${SUITE_QT_TOOL_ENV} $<TARGET_FILE:tool> ...
set(SUITE_TOOL_RUNTIME_DIR ${CMAKE_BINARY_DIR}/tool-runtime)
file(MAKE_DIRECTORY ${SUITE_TOOL_RUNTIME_DIR})
file(CHMOD ${SUITE_TOOL_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(SUITE_QT_TOOL_ENV ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${SUITE_TOOL_RUNTIME_DIR})

# Every test runs with its own home, configuration, state, cache and data
# folders below the build ("<build>/test-homes/<test>"), never the user's
# real ones; the simulated cloud's encoded clips are shared in
# "<build>/halvane-cache". The test programs carry the same rule for a run by
# hand (cmake/testhome/TestHome.cpp.in). The fixture's set-up empties the
# homes and fails when a registered test has no home of its own.
set(_suite_testhome_dir ${CMAKE_CURRENT_LIST_DIR}/testhome)
# Per-user sockets live in XDG_RUNTIME_DIR, else below the state folder,
# whose path below the build can be longer than a socket address holds: the
# tests get a short private runtime folder of this build in the temporary
# folder instead.
string(MD5 _suite_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_suite_build_hash}" 0 10 _suite_build_hash)
if(DEFINED ENV{TMPDIR} AND "$ENV{TMPDIR}" MATCHES "^/")
  set(_suite_tmp "$ENV{TMPDIR}")
else()
  set(_suite_tmp "/tmp")
endif()
set(SUITE_TEST_RUNTIME_DIR "${_suite_tmp}/vorla-tests-${_suite_build_hash}")

function(_suite_test_home_source target)
  set(source ${CMAKE_BINARY_DIR}/testhome/TestHome.cpp)
  configure_file(${_suite_testhome_dir}/TestHome.cpp.in ${source} @ONLY)
  target_sources(${target} PRIVATE ${source})
endfunction()

# Gives each test of the current folder its home folders (run at the end of
# the folder, after every add_test and set_tests_properties of it).
function(suite_test_homes_here)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    if(test MATCHES "^suite_test_homes")
      continue()
    endif()
    set(home ${CMAKE_BINARY_DIR}/test-homes/${test})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "SUITE_TEST_HOME=${home}" "HOME=${home}/home" "XDG_CONFIG_HOME=${home}/config"
      "XDG_STATE_HOME=${home}/state" "XDG_CACHE_HOME=${home}/cache" "XDG_DATA_HOME=${home}/data"
      "XDG_RUNTIME_DIR=${SUITE_TEST_RUNTIME_DIR}" "HALVANE_CACHE_DIR=${CMAKE_BINARY_DIR}/halvane-cache")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED suite_test_homes)
  endforeach()
endfunction()

function(_suite_defer_test_homes)
  get_property(done DIRECTORY PROPERTY SUITE_TEST_HOMES_DEFERRED)
  if(NOT done)
    set_property(DIRECTORY PROPERTY SUITE_TEST_HOMES_DEFERRED ON)
    cmake_language(DEFER CALL suite_test_homes_here)
  endif()
endfunction()

# The fixture's set-up test; call once, in the top folder, after the
# scripts folder (which finds SUITE_SCRIPT_PYTHON). The set-up takes the
# build for this run (a second run in the same build stops at once), empties
# the homes and reads the test list once; the clean-up removes the runtime
# folder, which is in the shared temporary folder, only when this run made
# it (a test program run by hand makes it again).
function(suite_test_homes_setup)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  set(run ${SUITE_SCRIPT_PYTHON} ${_suite_testhome_dir}/test_run.py)
  add_test(NAME suite_test_homes
    COMMAND ${run} setup ${CMAKE_BINARY_DIR} ${CMAKE_CTEST_COMMAND} ${SUITE_TEST_RUNTIME_DIR})
  set_tests_properties(suite_test_homes PROPERTIES FIXTURES_SETUP suite_test_homes TIMEOUT 60)
  add_test(NAME suite_test_homes_cleanup COMMAND ${run} cleanup ${CMAKE_BINARY_DIR} ${SUITE_TEST_RUNTIME_DIR})
  set_tests_properties(suite_test_homes_cleanup PROPERTIES FIXTURES_CLEANUP suite_test_homes TIMEOUT 60)
  # ctest runs this before any test: a second run stops there, at once.
  file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
       "set(CTEST_CUSTOM_PRE_TEST \"${SUITE_SCRIPT_PYTHON} ${_suite_testhome_dir}/test_run.py check ${CMAKE_BINARY_DIR}\")\n")
  _suite_defer_test_homes()
endfunction()

# The command that runs a test on an X server of its own: the server picks a
# free display (-displayfd), so tests and runs side by side never share one.
#   COMMAND ${SUITE_X_SERVER_RUN} [-s "server arguments"] program ...
set(SUITE_X_SERVER_RUN bash ${CMAKE_SOURCE_DIR}/scripts/with-x-server.sh)

# suite_add_test(NAME name SOURCES ... LIBS ... [QT] [XVFB] [SANITIZE] [TIMEOUT s] [ENV k=v ...])
# One test executable per library. QT runs it with the offscreen platform;
# XVFB runs it under a virtual X server (for real window embedding).
# SANITIZE labels it "sanitize": CI builds and runs the labelled tests with
# -DSUITE_SANITIZE=address,undefined (scripts/test.sh --sanitize-labelled).
function(suite_add_test)
  cmake_parse_arguments(T "QT;XVFB;GTEST_MAIN;SANITIZE" "NAME;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  _suite_test_home_source(${T_NAME})
  _suite_defer_test_homes()
  if(T_GTEST_MAIN)
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main GTest::gmock)
  endif()
  set(cmd $<TARGET_FILE:${T_NAME}>)
  if(T_XVFB)
    set(cmd ${SUITE_X_SERVER_RUN} ${cmd})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${cmd} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  suite_sanitizer_env(san)
  # No test draws with GL: Qt's X11 integration then loads no GL driver.
  set(env "SUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "SUITE_BIN_DIR=${CMAKE_BINARY_DIR}/bin" "QT_XCB_GL_INTEGRATION=none"
      ${san} ${T_ENV})
  if(T_XVFB)
    # The caller's environment may name another platform (offscreen).
    list(APPEND env "QT_QPA_PLATFORM=xcb")
  elseif(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
  if(T_SANITIZE)
    set_tests_properties(${T_NAME} PROPERTIES LABELS sanitize)
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# suite_add_script_test(NAME name COMMAND command... [ENV k=v ...] [TIMEOUT s])
# A test of a script of the tree: nothing to build, the command runs as it
# is, with the homes and time limit every test has.
function(suite_add_script_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND;ENV" ${ARGN})
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  _suite_defer_test_homes()
  add_test(NAME ${T_NAME} COMMAND ${T_COMMAND} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${T_ENV}")
endfunction()

# suite_add_fuzz(NAME name SOURCES ... LIBS ... CORPUS dir [SANITIZE])
# The source defines LLVMFuzzerTestOneInput. With clang a real libFuzzer binary
# is built; with any compiler a replay driver runs the seed corpus as a test
# (SANITIZE: also in CI's sanitizer run, as for suite_add_test).
function(suite_add_fuzz)
  cmake_parse_arguments(F "SANITIZE" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  add_executable(${F_NAME}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  _suite_test_home_source(${F_NAME}_replay)
  _suite_defer_test_homes()
  add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME}_replay ${F_CORPUS})
  suite_sanitizer_env(san)
  set_tests_properties(${F_NAME}_replay PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${san}")
  if(F_SANITIZE)
    set_tests_properties(${F_NAME}_replay PROPERTIES LABELS sanitize)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  endif()
endfunction()

# suite_add_bench(NAME name SOURCES ... LIBS ...): Google Benchmark programs, never run by ctest.
function(suite_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT SUITE_BUILD_BENCH)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark ${B_LIBS})
  # Benchmarks, and the programs they start, keep their logs and settings
  # below the build as the tests do, out of the user's home.
  _suite_test_home_source(${B_NAME})
endfunction()

# suite_program_version(target): gives a program of ours its product version
# (PROJECT_VERSION) as NUL-terminated text in the ELF section ".prodversion",
# which the watchdog reads without running the program.
function(suite_program_version target)
  set(out ${CMAKE_BINARY_DIR}/prodversion/prodversion.c)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/prodversion.c.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
