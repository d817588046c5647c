# Play-window tool bar and volume button of the media widgets.
set(_pellix_media_playwnd
    ${CMAKE_CURRENT_LIST_DIR}/CPlayWndToolBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CVolumeButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CVolumeWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CVolumeWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/playwnd/CPlayWndToolBar.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/playwnd/CVolumeButton.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_playwnd})
set(_pellix_media_playwnd
    ${CMAKE_CURRENT_LIST_DIR}/tests/PlayWndToolBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/VolumeButtonTest.cpp)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_playwnd})
set(_pellix_media_playwnd
    ${CMAKE_CURRENT_LIST_DIR}/gallery/PlayWindowPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_playwnd})
# The pop-up tests (outside presses, placement near screen edges, pointer
# position) need a real window system: pellix_tests again under Xvfb.
if(SUITE_BUILD_TESTS)
  add_test(NAME pellix_media_popups
           COMMAND ${SUITE_X_SERVER_RUN} -s "-screen 0 1600x1000x24" $<TARGET_FILE:pellix_tests> --gtest_filter=*OnScreen*)
  set_tests_properties(pellix_media_popups PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endif()
