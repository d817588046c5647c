# Picture lists: data model, picture labels, paged label list, frames, groups
# and the buffered list with its scroll area.
set(_pellix_media_pictures
    ${CMAKE_CURRENT_LIST_DIR}/CEditablePicLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicBaseLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicDataModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicFrameList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicLabelBufferArea.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicLabelBufferList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPicLabelList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPictureFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CPictureGroup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTitleBar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CTitleBar.h
    ${CMAKE_CURRENT_LIST_DIR}/PictureDecoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureDecoder.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CDataItem.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CEditablePicLabel.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicBaseLabel.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicDataModel.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicFrameList.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicLabelBufferArea.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicLabelBufferList.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicLabel.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPicLabelList.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPictureFrame.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/CPictureGroup.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/tagGroupPicInfo.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/tagPicGroupInfo.h
    ${PELLIX_INCLUDE_DIR}/pellix/media/pictures/tagTitleBtnInfo.h)
list(APPEND PELLIX_SOURCES ${_pellix_media_pictures})
set(_pellix_media_pictures
    ${CMAKE_CURRENT_LIST_DIR}/tests/PicDataModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PicFrameListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PicLabelBufferListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PicLabelListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PicLabelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PictureGroupTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PictureFixtures.h)
list(APPEND PELLIX_TEST_SOURCES ${_pellix_media_pictures})
set(_pellix_media_pictures
    ${CMAKE_CURRENT_LIST_DIR}/gallery/PictureArt.h
    ${CMAKE_CURRENT_LIST_DIR}/gallery/PictureGroupsPage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gallery/PicturesPage.cpp)
list(APPEND PELLIX_GALLERY_SOURCES ${_pellix_media_pictures})
# A host rebuilding the page from a cell's or title bar's own click must not
# touch freed widgets, nor a destroyed buffered area its list;
# runs under the sanitizers (label sanitize).
if(SUITE_BUILD_TESTS)
  add_test(NAME pellix_pictures_rebuild COMMAND pellix_tests --gtest_filter=*HostRebuilding*)
  suite_sanitizer_env(_pellix_pictures_san)
  set_tests_properties(pellix_pictures_rebuild PROPERTIES TIMEOUT 120 LABELS sanitize
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${_pellix_pictures_san}")
endif()
