# Picture lists: data model, picture labels, paged label list.
file(GLOB _pellix_media_pictures CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_pictures})
file(GLOB _pellix_media_pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_pictures})
file(GLOB _pellix_media_pictures CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_pictures})
# A host rebuilding the page from a cell's own click must not touch freed cells:
# run those tests alone under the sanitizers too.
if(SUITE_BUILD_TESTS)
  # The labelled run builds tests by their names: this one is pellix_tests.
  add_custom_target(pellix_pictures_rebuild)
  add_dependencies(pellix_pictures_rebuild pellix_tests)
  add_test(NAME pellix_pictures_rebuild COMMAND pellix_tests --gtest_filter=*HostRebuilding*)
  suite_sanitizer_env(_pellix_pictures_san)
  set_tests_properties(pellix_pictures_rebuild PROPERTIES LABELS sanitize TIMEOUT 120
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${_pellix_pictures_san}")
endif()
