# The dependencies and the one library that holds everything but the entry
# point (the model, engines, toolkit and platform layer refer to each other).
# Used by the main build and by the fuzz build. Expects ZAVU_ROOT (the
# repository), WEBM_INCLUDE_DIR and ZAVU_EXCLUDE to be set.

set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets OpenGL)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLEW REQUIRED)
find_package(CURL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VPX REQUIRED IMPORTED_TARGET vpx)
# The window manager hints go to the X server directly (Platform/WindowManagerHints).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# A held key's detectable auto-repeat is asked of the server's keyboard
# extension (Platform/HeldKeys).
pkg_check_modules(XCBXKB REQUIRED IMPORTED_TARGET xcb-xkb)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
find_library(WEBM_LIBRARY webm REQUIRED)
find_path(YUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(YUV_LIBRARY yuv REQUIRED)
find_path(RAPIDXML_INCLUDE_DIR rapidxml/rapidxml.hpp REQUIRED)

if(NOT EXISTS "${WEBM_INCLUDE_DIR}/mkvmuxer/mkvmuxer.h")
  message(FATAL_ERROR "libwebm muxer headers missing in ${WEBM_INCLUDE_DIR}: run tools/setup.sh")
endif()

# zavu_add_library(name): the library of all sources but the entry point.
function(zavu_add_library name)
  set(folders BaseEngine ElementEngine RenderEngine InteractionEngine InterfaceEngine Platform)
  set(patterns "")
  foreach(folder ${folders})
    list(APPEND patterns ${ZAVU_ROOT}/${folder}/*.cpp ${ZAVU_ROOT}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  list(FILTER sources EXCLUDE REGEX "InterfaceEngine/Lunch/")
  if(ZAVU_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ZAVU_EXCLUDE}")
  endif()
  file(GLOB resources CONFIGURE_DEPENDS ${ZAVU_ROOT}/resources/*.qrc)
  include(${ZAVU_ROOT}/cmake/LibraryNotices.cmake)
  list(APPEND resources ${ZAVU_LICENSE_QRC})

  add_library(${name} STATIC ${sources} ${resources})
  target_include_directories(${name} PUBLIC ${ZAVU_ROOT} ${WEBM_INCLUDE_DIR} ${YUV_INCLUDE_DIR} ${RAPIDXML_INCLUDE_DIR})
  target_link_libraries(${name} PUBLIC
    Qt6::Core Qt6::Gui Qt6::Widgets Qt6::OpenGL
    GLEW::GLEW OpenGL::GL OpenGL::GLU
    PkgConfig::VPX ${WEBM_LIBRARY} ${YUV_LIBRARY} CURL::libcurl Boost::headers
    PkgConfig::CRYPTOPP PkgConfig::FFMPEG PkgConfig::XCB PkgConfig::XCBXKB Threads::Threads)
endfunction()
