# Runs the game headless with a touch script and checks its standard output.
#   cmake -DEXE=... -DTOUCHES=... -DFRAMES=... -DDATA=... -DEXPECT=present|absent -P RunGame.cmake
foreach(v EXE TOUCHES FRAMES DATA EXPECT)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "RunGame.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${DATA}")
file(MAKE_DIRECTORY "${DATA}")
execute_process(
  COMMAND "${EXE}" --headless --seed 1 --start-scene GameScene --touches "${TOUCHES}"
          --frames "${FRAMES}" --data-dir "${DATA}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glyphery exited with ${rc}\n${err}")
endif()

string(REGEX MATCH "KPLX [0-9]+ GAMEOVER" line "${out}")
if(EXPECT STREQUAL "present" AND NOT line)
  message(FATAL_ERROR "no GAMEOVER after ${FRAMES} frames\n${out}")
elseif(EXPECT STREQUAL "absent" AND line)
  message(FATAL_ERROR "GAMEOVER already within ${FRAMES} frames: ${line}")
endif()
message(STATUS "${FRAMES} frames: ${line}")
