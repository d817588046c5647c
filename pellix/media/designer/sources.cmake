# Form-designer support: the marker class in the library and the plug-in
# module (plugins/designer/) offering the label and the push button.
list(APPEND PELLIX_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CPluginFactory.cpp
     ${PELLIX_INCLUDE_DIR}/pellix/media/designer/CPluginFactory.h
     ${PELLIX_INCLUDE_DIR}/Label/Label.h ${PELLIX_INCLUDE_DIR}/Button/PushButton.h)

if(TARGET Qt5::UiPlugin)
  set(_pellix_designer ${CMAKE_CURRENT_LIST_DIR})
  add_library(PellixDesigner MODULE
    ${_pellix_designer}/GuiPlugin.cpp ${_pellix_designer}/GuiPlugin.h
    ${_pellix_designer}/CLabelPlugin.cpp ${_pellix_designer}/CLabelPlugin.h
    ${_pellix_designer}/CPushButtonPlugin.cpp ${_pellix_designer}/CPushButtonPlugin.h
    ${_pellix_designer}/OrvakGuiPlugin.cpp ${_pellix_designer}/OrvakGuiPlugin.h)
  target_link_libraries(PellixDesigner PRIVATE Pellix Qt5::UiPlugin Qt5::Widgets)
  set_target_properties(PellixDesigner PROPERTIES AUTOMOC ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins/designer)
  if(TARGET Qt5::UiTools)
    suite_add_test(NAME pellix_designer_tests QT
      SOURCES ${_pellix_designer}/tests/DesignerPluginTest.cpp
      LIBS Pellix Qt5::UiTools Qt5::UiPlugin Qt5::Widgets GTest::gtest
      ENV "PELLIX_DESIGNER_DIR=${CMAKE_BINARY_DIR}/plugins/designer")
    if(TARGET pellix_designer_tests)
      add_dependencies(pellix_designer_tests PellixDesigner)
      # Code generated from a form whose widgets keep the plug-in's default
      # object names must compile against the public headers.
      qt5_wrap_ui(_pellix_designer_ui ${_pellix_designer}/tests/DroppedDefaults.ui)
      target_sources(pellix_designer_tests PRIVATE ${_pellix_designer_ui})
      target_include_directories(pellix_designer_tests PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
      target_compile_definitions(pellix_designer_tests PRIVATE
        PELLIX_DESIGNER_FORM="${_pellix_designer}/tests/TwoWidgets.ui")
    endif()
  endif()
endif()
