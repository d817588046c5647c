# Chart legend, pie charts and the pie chart view of the media widgets.
set(_pellix_media_charts
    ${CMAKE_CURRENT_LIST_DIR}/CGridLayout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CHollowPieChart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CInfomationFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPieChartContainer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPieChartGroupBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPieChartView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPieChartWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTitleInformationWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PieChartGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CGridLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/PieChartGroupBoxUi.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CHollowPieChart.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CInfomationFrame.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CPieChartContainer.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CPieChartGroupBox.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CPieChartView.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CPieChartWidget.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/CTitleInformationWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/PieChartGeometry.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/PieChartStruct.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/charts/TitleBar.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_charts})
set(_pellix_media_charts
    ${CMAKE_CURRENT_LIST_DIR}/tests/LegendAndHollowPieTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PieChartViewTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PieChartWidgetsTest.cpp)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_charts})
set(_pellix_media_charts
    ${CMAKE_CURRENT_LIST_DIR}/gallery/PieChartViewPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/PieChartsPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_charts})
if(SUITE_BUILD_TESTS)
  # Painting after the model dropped or reset the charted rows.
  # Runs under the sanitizers with scripts/test.sh --sanitize.
  suite_sanitizer_env(_pellix_san)
  add_test(NAME pellix_pie_chart_view_model_changes
           COMMAND pellix_tests --gtest_filter=CPieChartView.RemovedRowsAndResetsPaintSafely)
  set_tests_properties(pellix_pie_chart_view_model_changes PROPERTIES LABELS sanitize
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_XCB_GL_INTEGRATION=none;${_pellix_san}")
endif()
