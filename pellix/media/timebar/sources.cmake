# Time bar of the media widgets and its delegate base.
set(_pellix_media_timebar
    ${CMAKE_CURRENT_LIST_DIR}/CAbstractDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CAnimationProgressBar.cpp
    ${PELLIX_INCLUDE_DIR}/pellix/media/timebar/CAbstractDelegate.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/timebar/CAnimationProgressBar.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_timebar})
set(_pellix_media_timebar
    ${CMAKE_CURRENT_LIST_DIR}/tests/AnimationProgressBarTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TimeBarTestSupport.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_timebar})
set(_pellix_media_timebar
    ${CMAKE_CURRENT_LIST_DIR}/gallery/TimeBarPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_timebar})
if(SUITE_BUILD_TESTS)
  # Random input sequences against the time bar's invariants.
  # Runs under the sanitizers with scripts/test.sh --sanitize.
  suite_sanitizer_env(_pellix_san)
  add_test(NAME pellix_time_bar_fuzz COMMAND pellix_tests --gtest_filter=CAnimationProgressBar.FuzzedInputKeepsInvariants)
  set_tests_properties(pellix_time_bar_fuzz PROPERTIES LABELS sanitize
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_XCB_GL_INTEGRATION=none;TZ=Europe/Berlin;${_pellix_san}")
endif()
