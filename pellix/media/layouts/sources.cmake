# Split-screen layouts (layout XML, manager, selector, editor) and desktop
# lookup of the media widgets.
set(_pellix_media_layouts
    ${CMAKE_CURRENT_LIST_DIR}/CConfigurableLayoutWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDesktopWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CGenericDS.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CLayoutElementConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CLayoutElementConfigMap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CSelectCutNum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CWidgetLayoutMgr.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutXmlReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LayoutXmlReader.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CConfigurableLayoutWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CDesktopWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CGenericDS.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CLayoutElementConfig.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CLayoutElementConfigMap.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CSelectCutNum.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/CWidgetLayoutMgr.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/struSplitTypeData.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_layouts})
# Layout files are read and written through Qt's DOM.
list(APPEND PELLIX_LIBS Qt5::Xml)
set(_pellix_media_layouts
    ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigurableLayoutWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DesktopWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/GenericDSTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LayoutElementConfigTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SelectCutNumTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/WidgetLayoutMgrTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LayoutFixtures.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_layouts})
# Tests and the gallery page read (copies of) the fixture layout files.
set_property(SOURCE ${_pellix_media_layouts} ${CMAKE_CURRENT_LIST_DIR}/gallery/LayoutsPage.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS PELLIX_LAYOUT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/tests/data")
set(_pellix_media_layouts
    ${CMAKE_CURRENT_LIST_DIR}/gallery/LayoutsPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_layouts})
suite_add_fuzz(NAME pellix_layout_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/LayoutXmlFuzz.cpp
  LIBS Pellix
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/tests/data
  SANITIZE)
if(SUITE_BUILD_TESTS)
  # Editor and manager sequences that free and rebuild cells, and the
  # document's saves, under the sanitizers.
  suite_sanitizer_env(_pellix_san)
  add_test(NAME pellix_layouts_memory COMMAND pellix_tests --gtest_filter=EditorTest.*:LayoutMgrTest.*:CGenericDS.*)
  set_tests_properties(pellix_layouts_memory PROPERTIES TIMEOUT 300 LABELS sanitize
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_XCB_GL_INTEGRATION=none;${_pellix_san}")
endif()
