# Item views and models of the toolkit.
file(GLOB _pellix_itemviews CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/itemviews/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_itemviews})
file(GLOB _pellix_itemviews CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_itemviews})
file(GLOB _pellix_itemviews CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_itemviews})
# The gallery plays the host and supplies the pagers' images.
qt5_add_resources(_pellix_itemviews_rcc ${CMAKE_CURRENT_LIST_DIR}/images/itemviews_host.qrc)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_itemviews_rcc})
