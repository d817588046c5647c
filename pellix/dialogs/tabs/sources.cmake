# Tab bars of the toolkit: the graphics tab bar (scene, items, view), the tab
# list strip and the tab widget.
set(_pellix_tabs_dir ${CMAKE_CURRENT_LIST_DIR})
set(_pellix_tabs_include ${PELLIX_INCLUDE_DIR}/pellix/dialogs/tabs)
list(APPEND PELLIX_SOURCES
     ${_pellix_tabs_dir}/CArrowItem.cpp
     ${_pellix_tabs_dir}/CArrowItem.h
     ${_pellix_tabs_dir}/CTabBar.cpp
     ${_pellix_tabs_dir}/CTabBarBackgroundItem.cpp
     ${_pellix_tabs_dir}/CTabBarBackgroundItem.h
     ${_pellix_tabs_dir}/CTabItem.cpp
     ${_pellix_tabs_dir}/CTabItem.h
     ${_pellix_tabs_dir}/CTabItemDelegate.cpp
     ${_pellix_tabs_dir}/CTabListView.cpp
     ${_pellix_tabs_dir}/CTabScene.cpp
     ${_pellix_tabs_dir}/CTabSceneDrag.cpp
     ${_pellix_tabs_dir}/CTabView.cpp
     ${_pellix_tabs_dir}/CTabWidget.cpp
     ${_pellix_tabs_include}/CTabBar.h
     ${_pellix_tabs_include}/CTabItemDelegate.h
     ${_pellix_tabs_include}/CTabListView.h
     ${_pellix_tabs_include}/CTabScene.h
     ${_pellix_tabs_include}/CTabView.h
     ${_pellix_tabs_include}/CTabWidget.h)
list(APPEND PELLIX_TEST_SOURCES
     ${_pellix_tabs_dir}/tests/TabItemsTest.cpp
     ${_pellix_tabs_dir}/tests/TabListViewTest.cpp
     ${_pellix_tabs_dir}/tests/TabSceneTest.cpp
     ${_pellix_tabs_dir}/tests/TabDragTest.cpp
     ${_pellix_tabs_dir}/tests/TabSceneSupport.h
     ${_pellix_tabs_dir}/tests/TabViewTest.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_tabs_dir}/gallery/TabsPage.cpp)
