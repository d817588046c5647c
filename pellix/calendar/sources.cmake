# Calendars and date/time input of the toolkit.
set(_pellix_calendar
    ${CMAKE_CURRENT_LIST_DIR}/CBeginEndCalendarWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarDateWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarMonthWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarPopups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarTimeWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDateEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CDateTimeEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CMonthYearPopups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRangeDateEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRangeDateLineEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CRangeDateTimeEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTimeEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTimeEditPopups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CYearMonthDayEdit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarModel.h
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarPopups.h
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarView.h
    ${CMAKE_CURRENT_LIST_DIR}/CCalendarWidgetUi.h
    ${CMAKE_CURRENT_LIST_DIR}/CMonthYearPopups.h
    ${CMAKE_CURRENT_LIST_DIR}/CTimeEditPopups.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CBeginEndCalendarWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CCalendarDateWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CCalendarMonthWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CCalendarTimeWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CCalendarWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CDateEdit.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CDateTimeEdit.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CRangeDateEdit.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CRangeDateLineEdit.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CRangeDateTimeEdit.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CTimeEdit.h
    ${PELLIX_INCLUDE_DIR}/pellix/calendar/CYearMonthDayEdit.h)
list(APPEND PELLIX_SOURCES ${_pellix_calendar})
set(_pellix_calendar
    ${CMAKE_CURRENT_LIST_DIR}/tests/BeginEndCalendarWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalendarDateWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalendarModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalendarTimeWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalendarWidgetTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DateEditTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DateEditsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RangeDateEditsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TimeAndMonthGridsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CalendarTestSupport.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_calendar})
set(_pellix_calendar
    ${CMAKE_CURRENT_LIST_DIR}/gallery/CalendarGridsPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/CalendarPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/DateEditsPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/RangeCalendarsPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_calendar})
# The drop-downs again on an X server: real pop-up windows, screen edges and
# presses routed by the window system.
if(SUITE_BUILD_TESTS)
  add_test(NAME pellix_calendar_popups
           COMMAND ${SUITE_X_SERVER_RUN} -s "-screen 0 1600x1000x24" $<TARGET_FILE:pellix_tests>
                   --gtest_filter=CalendarPopups*:CDateTimeEdit*:CDateEdit*:CYearMonthDayEdit*:TimeWidgetFixture*:RangeFixture*:CRange*)
  set_tests_properties(pellix_calendar_popups PROPERTIES TIMEOUT 120
                       ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endif()
