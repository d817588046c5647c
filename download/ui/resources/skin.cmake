# The download program's skin beside the program (in the output folder):
#   skin/redblack/rcc/Downloader.rcc       the pictures of resources.txt
#   skin/redblack/rcc/guiresource.rcc      the toolkit sheets under :/qss/Pellix/
#   skin/redblack/rcc/timebar_default.rcc  the time bar's default sheet
#   skin/redblack/qss/*.qss                the skin's style sheets
#   language/zh_CN/Downloader.qm           the translations
set(_dl_res ${CMAKE_CURRENT_LIST_DIR})
set(_dl_gen ${CMAKE_CURRENT_BINARY_DIR}/skin_gen)
set(_dl_out ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
find_program(SUITE_LRELEASE NAMES lrelease-qt5 lrelease PATHS /usr/lib/qt5/bin REQUIRED)

add_executable(dl-pngtoico ${_dl_res}/tools/PngToIco.cpp)
target_link_libraries(dl-pngtoico PRIVATE Qt5::Gui)

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_dl_res}/resources.txt)
file(STRINGS ${_dl_res}/resources.txt _dl_lines ENCODING UTF-8)
set(_dl_qrc "")
set(_dl_files "")
foreach(_line IN LISTS _dl_lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^:/([^ \t]+)[ \t]+([^ \t]+)")
    message(FATAL_ERROR "download resources.txt: cannot read the line '${_line}'")
  endif()
  set(_rel ${CMAKE_MATCH_1})
  set(_kind ${CMAKE_MATCH_2})
  string(REGEX REPLACE "\\.(png|ico)$" ".svg" _svg ${_dl_res}/art/${_rel})
  if(NOT EXISTS ${_svg})
    message(FATAL_ERROR "download resources.txt: :/${_rel} has no picture at ${_svg}")
  endif()
  if(_kind STREQUAL "svg")
    set(_file ${_svg})
  elseif(_kind MATCHES "^[0-9]+x[0-9]+$")
    set(_file ${_dl_gen}/${_rel})
    get_filename_component(_dir ${_file} DIRECTORY)
    add_custom_command(OUTPUT ${_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND ${SUITE_QT_TOOL_ENV} $<TARGET_FILE:pellix-drawart> ${_svg} ${_file} ${_kind}
      DEPENDS ${_svg} pellix-drawart VERBATIM)
  elseif(_kind STREQUAL "ico")
    set(_file ${_dl_gen}/${_rel})
    get_filename_component(_dir ${_file} DIRECTORY)
    add_custom_command(OUTPUT ${_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND ${SUITE_QT_TOOL_ENV} $<TARGET_FILE:pellix-drawart> ${_svg} ${_file}.png 32x32
      COMMAND ${SUITE_QT_TOOL_ENV} $<TARGET_FILE:dl-pngtoico> ${_file}.png ${_file}
      DEPENDS ${_svg} pellix-drawart dl-pngtoico VERBATIM)
  else()
    message(FATAL_ERROR "download resources.txt: :/${_rel}: unknown kind '${_kind}'")
  endif()
  string(APPEND _dl_qrc "    <file alias=\"${_rel}\">${_file}</file>\n")
  list(APPEND _dl_files ${_file})
endforeach()
file(CONFIGURE OUTPUT ${_dl_gen}/Downloader.qrc
     CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${_dl_qrc}  </qresource>\n</RCC>\n" @ONLY)
file(CONFIGURE OUTPUT ${_dl_gen}/guiresource.qrc
     CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n    <file alias=\"qss/Pellix/Pellix.qss\">${_dl_res}/gui/qss/Pellix/Pellix.qss</file>\n  </qresource>\n</RCC>\n" @ONLY)
file(CONFIGURE OUTPUT ${_dl_gen}/timebar_default.qrc
     CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n    <file alias=\"timebar/default/timebar.qss\">${_dl_res}/timebar/timebar_default.qss</file>\n  </qresource>\n</RCC>\n" @ONLY)

set(_dl_rcc_dir ${_dl_out}/skin/redblack/rcc)
set(_dl_outputs "")
foreach(_pkg Downloader guiresource timebar_default)
  set(_deps ${_dl_gen}/${_pkg}.qrc)
  if(_pkg STREQUAL "Downloader")
    list(APPEND _deps ${_dl_files})
  elseif(_pkg STREQUAL "guiresource")
    list(APPEND _deps ${_dl_res}/gui/qss/Pellix/Pellix.qss)
  else()
    list(APPEND _deps ${_dl_res}/timebar/timebar_default.qss)
  endif()
  add_custom_command(OUTPUT ${_dl_rcc_dir}/${_pkg}.rcc
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dl_rcc_dir}
    COMMAND Qt5::rcc --binary --output ${_dl_rcc_dir}/${_pkg}.rcc ${_dl_gen}/${_pkg}.qrc
    DEPENDS ${_deps} COMMENT "Packing ${_pkg}.rcc" VERBATIM)
  list(APPEND _dl_outputs ${_dl_rcc_dir}/${_pkg}.rcc)
endforeach()

set(_dl_sheets ${_dl_res}/skin/redblack/qss/Downloader.qss)
foreach(_sheet ${_dl_sheets})
  get_filename_component(_name ${_sheet} NAME)
  add_custom_command(OUTPUT ${_dl_out}/skin/redblack/qss/${_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${_sheet} ${_dl_out}/skin/redblack/qss/${_name}
    DEPENDS ${_sheet} VERBATIM)
  list(APPEND _dl_outputs ${_dl_out}/skin/redblack/qss/${_name})
endforeach()

add_custom_command(OUTPUT ${_dl_out}/language/zh_CN/Downloader.qm
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_dl_out}/language/zh_CN
  COMMAND ${SUITE_LRELEASE} -silent ${_dl_res}/language/zh_CN/Downloader.ts -qm ${_dl_out}/language/zh_CN/Downloader.qm
  DEPENDS ${_dl_res}/language/zh_CN/Downloader.ts VERBATIM)
list(APPEND _dl_outputs ${_dl_out}/language/zh_CN/Downloader.qm)

add_custom_target(download_skin ALL DEPENDS ${_dl_outputs})
