# Schedule editor of the media widgets: day bars, week frame.
file(GLOB _pellix_media_schedule CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/media/schedule/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_schedule})
file(GLOB _pellix_media_schedule CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_schedule})
file(GLOB _pellix_media_schedule CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_schedule})
if(SUITE_BUILD_TESTS)
  # Random gestures against the day's invariants.
  add_test(NAME pellix_schedule_fuzz COMMAND pellix_tests --gtest_filter=ScheduleDayScene.FuzzedGesturesKeepInvariants)
  set_tests_properties(pellix_schedule_fuzz PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  # Cursor feedback reads the pointer position: pellix_tests again under Xvfb.
  add_test(NAME pellix_schedule_screen
           COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:pellix_tests> --gtest_filter=ScheduleXvfb.*)
  set_tests_properties(pellix_schedule_screen PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endif()
