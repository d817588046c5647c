# Picture lists: data model, picture labels, paged label list.
file(GLOB _pellix_media_pictures CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_pictures})
file(GLOB _pellix_media_pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_pictures})
file(GLOB _pellix_media_pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_pictures})
