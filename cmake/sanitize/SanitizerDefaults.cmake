# With SUITE_SANITIZE, every program gets the sanitizers' run-time options and
# the suppressions of this folder built in (SanitizerDefaults.cpp.in), so that
# build-time tools, tests of any registration and the programs they start run
# alike without options by hand.
#
# suite_sanitizer_defaults(): call once after every module is added.

set(_suite_sanitize_dir ${CMAKE_CURRENT_LIST_DIR})

function(_suite_sanitizer_defaults_in dir source)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type STREQUAL "EXECUTABLE" AND NOT imported)
      target_sources(${target} PRIVATE ${source})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    _suite_sanitizer_defaults_in(${subdir} ${source})
  endforeach()
endfunction()

function(suite_sanitizer_defaults)
  if(NOT SUITE_SANITIZE)
    return()
  endif()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${_suite_sanitize_dir}/lsan.supp ${_suite_sanitize_dir}/SanitizerDefaults.cpp.in)
  # The leak suppressions as one C string literal, a line each.
  file(STRINGS ${_suite_sanitize_dir}/lsan.supp lines)
  set(text "")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REPLACE "\\" "\\\\" line "${line}")
    string(REPLACE "\"" "\\\"" line "${line}")
    string(APPEND text "\n        \"${line}\\n\"")
  endforeach()
  if(text STREQUAL "")
    set(text "\"\"")
  endif()
  set(SUITE_LSAN_SUPPRESSIONS "${text}")
  set(SUITE_UBSAN_SUPPRESSION_FILE ${_suite_sanitize_dir}/ubsan.supp)
  set(source ${CMAKE_BINARY_DIR}/sanitize/SanitizerDefaults.cpp)
  configure_file(${_suite_sanitize_dir}/SanitizerDefaults.cpp.in ${source} @ONLY)
  _suite_sanitizer_defaults_in(${CMAKE_SOURCE_DIR} ${source})
endfunction()
