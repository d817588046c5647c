# Split-screen layouts (layout XML, manager, selector, editor) and desktop
# lookup of the media widgets.
file(GLOB _pellix_media_layouts CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/media/layouts/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_layouts})
# Layout files are read and written through Qt's DOM.
list(APPEND PELLIX_LIBS Qt5::Xml)
file(GLOB _pellix_media_layouts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_layouts})
# Tests and the gallery page read (copies of) the fixture layout files.
set_property(SOURCE ${_pellix_media_layouts} ${CMAKE_CURRENT_LIST_DIR}/gallery/LayoutsPage.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS PELLIX_LAYOUT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/tests/data")
file(GLOB _pellix_media_layouts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_layouts})
suite_add_fuzz(NAME pellix_layout_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/LayoutXmlFuzz.cpp
  LIBS Pellix
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/tests/data)
