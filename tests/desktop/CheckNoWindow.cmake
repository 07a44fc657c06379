# Without a display the game says why and how to run without a window, and exits 2;
# --screenshot with --headless is refused the same way.
#   cmake -DEXE=<glyphery> -DDATA=<scratch dir> -P CheckNoWindow.cmake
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
