# What an installation holds, laid out as the build's program folder is:
#
#   bin/                 the programs, their shared libraries, translations,
#                        skin packages, "errConfig.ini" and the host's demo
#                        script (each program looks for its files beside
#                        itself and writes its settings there)
#   plugins/designer/    the toolkit's Qt Designer plug-in
#   include/             the toolkit's public headers
#
#   cmake --install build --prefix DIR
#
# Component "video" is what the video program and its test host need (the
# main job); "suite" is everything else. Only the built targets of a
# component need to exist to install it:
#
#   cmake --install build --prefix DIR --component video

set(SUITE_BIN_DIR ${CMAKE_BINARY_DIR}/bin)

# The error texts of the cloud-stream and player codes, beside the programs
# (the video program and the download program read them from there).
set(SUITE_ERRCONFIG ${CMAKE_SOURCE_DIR}/vorla/foundation/res/errConfig.ini)
add_custom_command(OUTPUT ${SUITE_BIN_DIR}/errConfig.ini
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${SUITE_ERRCONFIG} ${SUITE_BIN_DIR}/errConfig.ini
  DEPENDS ${SUITE_ERRCONFIG} VERBATIM)
add_custom_target(suite_errconfig ALL DEPENDS ${SUITE_BIN_DIR}/errConfig.ini)
foreach(program Vorla Downloader)
  if(TARGET ${program})
    add_dependencies(${program} suite_errconfig)
  endif()
endforeach()

function(_suite_install_targets component)
  foreach(target ${ARGN})
    if(TARGET ${target})
      install(TARGETS ${target} DESTINATION bin COMPONENT ${component})
    endif()
  endforeach()
endfunction()

# The main job: the test host loads the host control library beside it,
# which starts the video program from its own folder; the program links the
# conversion and upload libraries.
_suite_install_targets(video Vorla Ferrow Tollan Draxel draxel-host)
install(FILES ${SUITE_ERRCONFIG} ${SUITE_BIN_DIR}/vorla_zh.qm DESTINATION bin COMPONENT video)
install(DIRECTORY ${SUITE_BIN_DIR}/rcc DESTINATION bin COMPONENT video)
# The demo the README runs from the installed folder.
if(TARGET draxel-host)
  install(FILES ${CMAKE_SOURCE_DIR}/tools/draxel-host/demo.script DESTINATION bin COMPONENT video)
endif()

# The other programs and the adapter libraries.
_suite_install_targets(suite Downloader Serrow Orlune Nolvex Pellix)
if(TARGET Downloader)
  install(DIRECTORY ${SUITE_BIN_DIR}/skin ${SUITE_BIN_DIR}/language DESTINATION bin COMPONENT suite)
endif()

# The toolkit for other programs: its headers and its Designer plug-in, which
# finds the library in bin/.
if(TARGET Pellix)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/pellix/include/ DESTINATION include COMPONENT suite)
endif()
if(TARGET PellixDesigner)
  set_target_properties(PellixDesigner PROPERTIES INSTALL_RPATH "$ORIGIN/../../bin")
  install(TARGETS PellixDesigner LIBRARY DESTINATION plugins/designer COMPONENT suite)
endif()

# The whole installation into a folder of the build, then the main job's
# demo and the download program started from it.
if(SUITE_BUILD_TESTS)
  add_test(NAME suite_install_check
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/main-job.sh --check --all ${CMAKE_BINARY_DIR})
  set_tests_properties(suite_install_check PROPERTIES
    ENVIRONMENT "MAIN_JOB_DIR=${CMAKE_BINARY_DIR}/install-check;TRESSIC_CONSOLE=off"
    TIMEOUT 300)
endif()
