# Foundation and basic controls of the toolkit.
file(GLOB _pellix_foundation CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/foundation/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_foundation})
# Maps the Windows font names at start-up (FontMapStartup.cpp).
list(APPEND PELLIX_LIBS fontmap)
file(GLOB _pellix_foundation CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_foundation})
file(GLOB _pellix_foundation CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_foundation})
suite_add_fuzz(NAME pellix_input_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/InputCheckFuzz.cpp
  LIBS Pellix
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/fuzz/corpus)
