# Resources that the programs loading the toolkit provide to it: the icon font
# and the pictures listed in resources.txt, compiled into one resource list
# (`pellix_host_resources`, an object library so its registration is always
# linked). The toolkit library itself does not link it.
set(_pellix_res_dir ${CMAKE_CURRENT_LIST_DIR})
set(_pellix_res_out ${CMAKE_CURRENT_BINARY_DIR}/host_resources)

# Draws the PNG and GIF resources from their SVG artwork.
add_executable(pellix-drawart ${_pellix_res_dir}/tools/DrawArt.cpp)
target_link_libraries(pellix-drawart PRIVATE Qt5::Svg Qt5::Gui qtstart)

set(_pellix_icon_font_inputs
    ${_pellix_res_dir}/iconfont/make_icon_font.py
    ${_pellix_res_dir}/iconfont/glyphs.txt
    ${PELLIX_ICON_SOURCE_FONT}
    ${PELLIX_ICON_SOURCE_CSS})

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_pellix_res_dir}/resources.txt)
file(STRINGS ${_pellix_res_dir}/resources.txt _pellix_res_lines ENCODING UTF-8)
set(_pellix_qrc_files "")
set(_pellix_res_files "")
foreach(_line IN LISTS _pellix_res_lines)
  if(_line MATCHES "^[ \t]*(#|$)")
    continue()
  endif()
  if(NOT _line MATCHES "^(:/?[^ \t]+)[ \t]+([^ \t]+)")
    message(FATAL_ERROR "resources.txt: cannot read the line '${_line}'")
  endif()
  set(_path ${CMAKE_MATCH_1})
  set(_kind ${CMAKE_MATCH_2})
  string(REGEX REPLACE "^:/?" "" _rel "${_path}")
  if(_kind STREQUAL "svg" OR _kind STREQUAL "file")
    set(_file ${_pellix_res_dir}/art/${_rel})
    if(NOT EXISTS ${_file})
      message(FATAL_ERROR "resources.txt: ${_path} has no picture at ${_file}")
    endif()
  elseif(_kind MATCHES "^[0-9]+x[0-9]+(@[0-9]+)?$")
    string(REGEX REPLACE "\\.(png|gif)$" ".svg" _svg ${_pellix_res_dir}/art/${_rel})
    if(NOT EXISTS ${_svg})
      message(FATAL_ERROR "resources.txt: ${_path} has no picture at ${_svg}")
    endif()
    set(_file ${_pellix_res_out}/${_rel})
    get_filename_component(_dir ${_file} DIRECTORY)
    add_custom_command(OUTPUT ${_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND ${SUITE_QT_TOOL_ENV} $<TARGET_FILE:pellix-drawart> ${_svg} ${_file} ${_kind}
      DEPENDS ${_svg} pellix-drawart
      COMMENT "Drawing ${_path}" VERBATIM)
  elseif(_kind STREQUAL "font")
    set(_file ${_pellix_res_out}/${_rel})
    get_filename_component(_dir ${_file} DIRECTORY)
    add_custom_command(OUTPUT ${_file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
      COMMAND ${SUITE_FONTTOOLS_PYTHON} ${_pellix_res_dir}/iconfont/make_icon_font.py
              --source ${PELLIX_ICON_SOURCE_FONT} --css ${PELLIX_ICON_SOURCE_CSS}
              --glyphs ${_pellix_res_dir}/iconfont/glyphs.txt
              --family "Pellix Icons" --output ${_file}
      DEPENDS ${_pellix_icon_font_inputs}
      COMMENT "Building the icon font ${_path}" VERBATIM)
  else()
    message(FATAL_ERROR "resources.txt: ${_path}: unknown kind '${_kind}'")
  endif()
  string(APPEND _pellix_qrc_files "    <file alias=\"${_rel}\">${_file}</file>\n")
  list(APPEND _pellix_res_files ${_file})
endforeach()

# Written only when it changes, so a configure run rebuilds nothing.
file(CONFIGURE OUTPUT ${_pellix_res_out}/pellix_host.qrc
     CONTENT "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/\">\n${_pellix_qrc_files}  </qresource>\n</RCC>\n"
     @ONLY)
add_custom_command(OUTPUT ${_pellix_res_out}/qrc_pellix_host.cpp
  COMMAND Qt5::rcc --name pellix_host --output ${_pellix_res_out}/qrc_pellix_host.cpp
          ${_pellix_res_out}/pellix_host.qrc
  DEPENDS ${_pellix_res_out}/pellix_host.qrc ${_pellix_res_files}
  COMMENT "Compiling the toolkit hosts' resources" VERBATIM)
add_library(pellix_host_resources OBJECT ${_pellix_res_out}/qrc_pellix_host.cpp)
target_link_libraries(pellix_host_resources PUBLIC Qt5::Core)

if(SUITE_BUILD_TESTS)
  suite_add_test(NAME pellix_resources_tests QT
    SOURCES ${_pellix_res_dir}/tests/HostResourcesTest.cpp
    LIBS pellix_host_resources Pellix fontmap GTest::gtest Qt5::Widgets Qt5::Test)
endif()
