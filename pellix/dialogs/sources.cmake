# Dialogs, tool boxes, tabs and the tool tip of the toolkit.
file(GLOB _pellix_dialogs CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/dialogs/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_dialogs})
# The print capture dialog prints through Qt's print dialogs.
list(APPEND PELLIX_LIBS Qt5::PrintSupport)
file(GLOB _pellix_dialogs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_dialogs})
file(GLOB _pellix_dialogs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_dialogs})
