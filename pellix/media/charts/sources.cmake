# Chart legend, pie charts and the pie chart view of the media widgets.
file(GLOB _pellix_media_charts CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h
     ${PELLIX_INCLUDE_DIR}/pellix/media/charts/*.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_charts})
file(GLOB _pellix_media_charts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/tests/*.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/*.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_charts})
file(GLOB _pellix_media_charts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gallery/*.cpp ${CMAKE_CURRENT_LIST_DIR}/gallery/*.h)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_charts})
if(SUITE_BUILD_TESTS)
  # Painting after the model dropped or reset the charted rows.
  # Runs under the sanitizers with scripts/test.sh --sanitize.
  suite_sanitizer_env(_pellix_san)
  add_test(NAME pellix_pie_chart_view_model_changes
           COMMAND pellix_tests --gtest_filter=CPieChartView.RemovedRowsAndResetsPaintSafely)
  set_tests_properties(pellix_pie_chart_view_model_changes PROPERTIES
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_XCB_GL_INTEGRATION=none;${_pellix_san}")
endif()
