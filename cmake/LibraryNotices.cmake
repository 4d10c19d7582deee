# The licence texts of the libraries the program links, taken at configure time
# from the copyright files of the Debian packages that provide them, and
# compiled into the program as Qt resources ":/licenses/<key>.txt". The third
# party libraries window quotes them (InterfaceEngine/Dialogs/InformationTexts).
#
# Each entry is "<key>|<glob of the package's doc folder>"; the first folder
# that matches and holds a copyright file is used. A missing file stops the
# configuration: the program is never shipped without a notice.
# Expects ZAVU_ROOT; sets ZAVU_LICENSE_QRC to the generated resource file.

set(ZAVU_LIBRARY_NOTICE_PACKAGES
  "libvpx|libvpx[0-9]*"
  "libwebm|libwebm[0-9]*"
  "libyuv|libyuv[0-9]*"
  "glew|libglew[0-9]*"
  "libcurl|libcurl4*"
  "qt|libqt6core6*"
  "ffmpeg|libavcodec[0-9]*"
  "glvnd|libgl1"
  "glu|libglu1-mesa"
  "boost|libboost[0-9]*.[0-9]*-dev"
  "cryptopp|libcrypto++[0-9]*"
  "rapidxml|librapidxml-dev"
)

set(_notice_dir "${CMAKE_BINARY_DIR}/licenses")
file(MAKE_DIRECTORY "${_notice_dir}")
set(_notice_entries "")
foreach(entry ${ZAVU_LIBRARY_NOTICE_PACKAGES})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 key)
  list(GET parts 1 pattern)
  file(GLOB candidates LIST_DIRECTORIES true "/usr/share/doc/${pattern}")
  list(SORT candidates)
  set(found "")
  foreach(candidate ${candidates})
    if(NOT found AND EXISTS "${candidate}/copyright")
      set(found "${candidate}/copyright")
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "No copyright file for ${key} (/usr/share/doc/${pattern}/copyright): "
                        "install the library's Debian package (tools/setup.sh)")
  endif()
  configure_file("${found}" "${_notice_dir}/${key}.txt" COPYONLY)
  string(APPEND _notice_entries "    <file alias=\"licenses/${key}.txt\">licenses/${key}.txt</file>\n")
endforeach()

set(ZAVU_LICENSE_QRC "${CMAKE_BINARY_DIR}/zavu_licenses.qrc")
file(CONFIGURE OUTPUT "${ZAVU_LICENSE_QRC}"
     CONTENT "<RCC>\n  <qresource prefix=\"/\">\n${_notice_entries}  </qresource>\n</RCC>\n")
