# Every outside dependency is found here once; modules link the targets below.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

set(CMAKE_AUTOMOC OFF)
find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Xml PrintSupport Concurrent Network Svg Test Sql)
find_package(Qt5 5.15 QUIET COMPONENTS Designer UiPlugin UiTools)
find_package(X11 REQUIRED)

find_package(Protobuf REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
add_library(dep::jsoncpp ALIAS PkgConfig::JSONCPP)

pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
add_library(dep::log4cxx ALIAS PkgConfig::LOG4CXX)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavformat libswscale libavutil)
# FFmpeg's libraries (and the many they pull in) are loaded at first use, not
# at start: its headers, and the stubs of platform/avlazy in place of the
# libraries. Where stubs cannot be made, the libraries are linked as usual.
option(SUITE_LAZY_FFMPEG "Load FFmpeg's libraries at first use (x86-64 Linux)" ON)
set(SUITE_FFMPEG_STUBS OFF)
if(SUITE_LAZY_FFMPEG AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64"
   AND CMAKE_NM AND CMAKE_READELF)
  set(SUITE_FFMPEG_STUBS ON)
endif()
add_library(dep::ffmpeg INTERFACE IMPORTED)
if(SUITE_FFMPEG_STUBS)
  target_include_directories(dep::ffmpeg INTERFACE ${FFMPEG_INCLUDE_DIRS})
  target_compile_options(dep::ffmpeg INTERFACE ${FFMPEG_CFLAGS_OTHER})
  target_link_libraries(dep::ffmpeg INTERFACE avlazy)
else()
  target_link_libraries(dep::ffmpeg INTERFACE PkgConfig::FFMPEG avlazy)
endif()

pkg_check_modules(X264 REQUIRED IMPORTED_TARGET x264)
add_library(dep::x264 ALIAS PkgConfig::X264)

# SQLCipher is linked statically: the shared library would replace the SQLite
# under Qt's own SQL driver in the same process.
find_library(SQLCIPHER_STATIC NAMES libsqlcipher.a REQUIRED)
find_path(SQLCIPHER_INCLUDE NAMES sqlcipher/sqlite3.h REQUIRED)
add_library(dep::sqlcipher INTERFACE IMPORTED)
target_link_libraries(dep::sqlcipher INTERFACE ${SQLCIPHER_STATIC} OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
target_include_directories(dep::sqlcipher INTERFACE ${SQLCIPHER_INCLUDE}/sqlcipher)
target_compile_definitions(dep::sqlcipher INTERFACE SQLITE_HAS_CODEC)

# cpp-httplib (header-only) serves the tests' local HTTP(S) servers.
find_path(HTTPLIB_INCLUDE NAMES httplib.h REQUIRED)
add_library(dep::httplib INTERFACE IMPORTED)
target_include_directories(dep::httplib INTERFACE ${HTTPLIB_INCLUDE})
target_compile_definitions(dep::httplib INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
# Debian's build keeps the implementation in a shared library beside the header.
find_library(HTTPLIB_LIBRARY NAMES cpp-httplib)
target_link_libraries(dep::httplib INTERFACE OpenSSL::SSL OpenSSL::Crypto Threads::Threads)
if(HTTPLIB_LIBRARY)
  target_link_libraries(dep::httplib INTERFACE ${HTTPLIB_LIBRARY})
endif()

# The toolkit's icon font is built from a packaged free icon font with
# fontTools (pellix/resources/iconfont). Debian's python3 carries fontTools;
# another python3 first on PATH may not.
find_package(Python3 QUIET COMPONENTS Interpreter)
set(_suite_python_candidates /usr/bin/python3 ${Python3_EXECUTABLE})
unset(SUITE_FONTTOOLS_PYTHON)
foreach(_python IN LISTS _suite_python_candidates)
  if(EXISTS ${_python})
    execute_process(COMMAND ${_python} -c "import fontTools.subset"
                    RESULT_VARIABLE _no_fonttools OUTPUT_QUIET ERROR_QUIET)
    if(_no_fonttools EQUAL 0)
      set(SUITE_FONTTOOLS_PYTHON ${_python})
      break()
    endif()
  endif()
endforeach()
if(NOT SUITE_FONTTOOLS_PYTHON)
  message(FATAL_ERROR "No python3 with fontTools: run scripts/setup.sh (python3-fonttools)")
endif()
find_file(PELLIX_ICON_SOURCE_FONT materialdesignicons-webfont.ttf
          PATHS /usr/share/fonts/truetype/materialdesignicons-webfont NO_DEFAULT_PATH REQUIRED)
find_file(PELLIX_ICON_SOURCE_CSS materialdesignicons.css
          PATHS /usr/share/fonts-materialdesignicons-webfont/css NO_DEFAULT_PATH REQUIRED)
