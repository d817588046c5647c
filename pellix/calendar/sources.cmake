# Calendars and date/time input of the toolkit.
file(GLOB _pellix_calendar CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/calendar/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_calendar})
file(GLOB _pellix_calendar CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_calendar})
file(GLOB _pellix_calendar CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_calendar})
# The drop-downs again on an X server: real pop-up windows, screen edges and
# presses routed by the window system.
if(SUITE_BUILD_TESTS)
  add_test(NAME pellix_calendar_popups
           COMMAND xvfb-run -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:pellix_tests>
                   --gtest_filter=CalendarPopups*:CDateTimeEdit*:CDateEdit*:CYearMonthDayEdit*:TimeWidgetFixture*:RangeFixture*:CRange*)
  set_tests_properties(pellix_calendar_popups PROPERTIES TIMEOUT 120 RESOURCE_LOCK xvfb
                       ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endif()
