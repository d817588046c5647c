# Schedule editor of the media widgets: day bars, week frame.
set(_pellix_media_schedule
    ${CMAKE_CURRENT_LIST_DIR}/CGraphicsView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleData.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleDayScene.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleDaySelect.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleTimeItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CGraphicsView.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleDayScene.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleDaySelect.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleTimeItem.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/schedule/ScheduleData.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/schedule/ScheduleWidget.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_schedule})
set(_pellix_media_schedule
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleDaySceneTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleFrameTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleXvfbTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScheduleTestSupport.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_schedule})
set(_pellix_media_schedule
    ${CMAKE_CURRENT_LIST_DIR}/gallery/SchedulePage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/ScheduleTemplatesPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_schedule})
if(SUITE_BUILD_TESTS)
  # Random gestures against the day's invariants.
  add_test(NAME pellix_schedule_fuzz COMMAND pellix_tests --gtest_filter=ScheduleDayScene.FuzzedGesturesKeepInvariants)
  suite_sanitizer_env(_pellix_san)
  set_tests_properties(pellix_schedule_fuzz PROPERTIES LABELS sanitize
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_XCB_GL_INTEGRATION=none;${_pellix_san}")
  # Cursor feedback reads the pointer position: pellix_tests again under Xvfb.
  add_test(NAME pellix_schedule_screen
           COMMAND ${SUITE_X_SERVER_RUN} -s "-screen 0 1600x1000x24" $<TARGET_FILE:pellix_tests> --gtest_filter=ScheduleXvfb.*)
  set_tests_properties(pellix_schedule_screen PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endif()
