# The include check on small trees: each case writes one file with one include into a
# fresh tree beside a harmless one, and expects the check to pass or to name the fault.
#   cmake -DCHECK=<CheckIncludes.cmake> -DWORK=<scratch folder> -P CheckIncludesCases.cmake
cmake_minimum_required(VERSION 3.25)
set(_cases
  # file                          include                          expected ("" passes)
  "glue/A.cpp|board/Board.h|is on a higher floor"
  "prefs/A.cpp|content/kit/Art.h|is on a higher floor"
  "board/A.cpp|highscores/HighScores.h|share a floor"
  "screens/A.h|board/Board.h|share a floor"
  "platform/core/A.cpp|glue/D.h|is on a higher floor"
  "content/A.cpp|app/AppOptions.h|is on a higher floor"
  "board/A.cpp|platform/headless/HeadlessBackend.h|not platform/headless/"
  "content/A.cpp|platform/core/PointerQueue.h|not platform/core/"
  "platform/input.h|platform/sdl/SdlBackend.h|reach no backend"
  "platform/core/A.cpp|platform/web/WebBackend.h|reach no backend"
  "platform/sdl/A.cpp|platform/headless/HeadlessBackend.h|reaches no other"
  "server/A.cpp|glue/D.h|stands apart"
  "glue/A.cpp|server/storage.h|stands apart"
  "content/A.cpp|board/Board.h|"
  "board/A.cpp|prefs/VaultStore.h|"
  "app/A.cpp|platform/sdl/SdlBackend.h|"
  "platform/sdl/A.cpp|platform/gl/GlRenderer.h|"
  "platform/web/A.cpp|platform/core/TouchScript.h|"
  "glue/A.cpp|glyphery/build_config.h|"
  "highscores/A.cpp|platform/http.h|"
)
set(_failed 0)
set(_n 0)
foreach(_case ${_cases})
  string(REPLACE "|" ";" _parts "${_case}")
  list(GET _parts 0 _file)
  list(GET _parts 1 _include)
  list(LENGTH _parts _count)
  set(_expect "")
  if(_count GREATER 2)
    list(GET _parts 2 _expect)
  endif()
  math(EXPR _n "${_n} + 1")
  set(_tree ${WORK}/case${_n})
  file(REMOVE_RECURSE ${_tree})
  file(WRITE ${_tree}/glue/Ok.cpp "#include \"platform/log.h\"\n")
  file(WRITE ${_tree}/${_file} "// a case\n#include <vector>\n  #  include \"${_include}\"  // why\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${_tree} -P ${CHECK}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_expect STREQUAL "")
    if(NOT _rc EQUAL 0)
      message(SEND_ERROR "${_file} -> ${_include}: should pass, but:\n${_out}")
      set(_failed 1)
    endif()
  elseif(_rc EQUAL 0 OR NOT _out MATCHES "${_file}: #include \"${_include}\": [^\n]*${_expect}")
    message(SEND_ERROR "${_file} -> ${_include}: should fail with \"${_expect}\", gave:\n${_out}")
    set(_failed 1)
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
if(_failed)
  message(FATAL_ERROR "the include check missed a case")
endif()
message(STATUS "${_n} cases")
