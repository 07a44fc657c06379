# Without a display the game says why and how to run without a window, in one line, and
# exits 2, rather than falling back to a driver that draws nowhere; a driver asked for by
# name is used. --screenshot with --headless is refused the same way.
#   cmake -DEXE=<glyphery> -DDATA=<scratch dir> -P CheckNoWindow.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        --unset=SDL_VIDEODRIVER ${EXE} --frames 5 --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "glyphery: [^\n]*" lines "${err}")
list(FILTER lines INCLUDE REGEX "cannot open a window")
list(LENGTH lines n)
if(NOT rc EQUAL 2 OR NOT n EQUAL 1 OR NOT err MATCHES
   "glyphery: cannot open a window: no display found[^\n]*\\(use --headless\\)\n")
  message(FATAL_ERROR "no display, no driver asked for: rc ${rc}, stderr:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
                        ${EXE} --frames 5 --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "SDL_VIDEODRIVER=offscreen asked for by name: rc ${rc}, stderr:\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        SDL_VIDEODRIVER=x11 ${EXE} --frames 5 --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "glyphery: cannot open a window: .*\\(use --headless\\)")
  message(FATAL_ERROR "no display: rc ${rc}, stderr:\n${err}")
endif()
execute_process(COMMAND ${EXE} --headless --screenshot 5:x.png --data-dir ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "--screenshot needs the window")
  message(FATAL_ERROR "--headless --screenshot: rc ${rc}, stderr:\n${err}")
endif()
