# Desktop integration of the dialogs (showing a file in the file manager) and
# the extra modules the dialogs link.
list(APPEND PELLIX_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CFileLocator.cpp)
list(APPEND PELLIX_LIBS Qt5::Concurrent)
find_package(Qt5 5.15 QUIET COMPONENTS DBus)
if(TARGET Qt5::DBus)
  list(APPEND PELLIX_LIBS Qt5::DBus)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CFileLocator.cpp PROPERTIES
    COMPILE_DEFINITIONS PELLIX_HAVE_QTDBUS=1)
endif()
