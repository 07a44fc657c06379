# Plays the game headless from a touch script and checks what the player sees.
#
#   cmake -DEXE=<glyphery> -DSCRIPT=<dir/name> -DWORK=<scratch folder>
#         [-DWORDS=<word list>] [-DSCREEN=WxH] [-DSTART=<scene>] -P RunScript.cmake
#
# <name>.touches is the touch script; <name>.expect holds the checks, one a line:
#
#   FRAME CHECK PATTERN
#
# FRAME is the frame after which the game's report (glyphery --report) is read, or
# "log" for the standard output of the whole run. CHECK is "has" (some line matches
# PATTERN, a CMake regular expression), "lacks" (no line does) or a number (exactly
# that many lines do). WORDS replaces the dictionary, so the deal is known.
cmake_minimum_required(VERSION 3.25)
foreach(v EXE SCRIPT WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "RunScript.cmake needs -D${v}=...")
  endif()
endforeach()
if(NOT DEFINED START)
  set(START GameScene)
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
set(env)
if(DEFINED WORDS)
  file(MAKE_DIRECTORY "${WORK}/assets")
  file(COPY_FILE "${WORDS}" "${WORK}/assets/dictionary.txt")
  set(env ${CMAKE_COMMAND} -E env GLYPHERY_ASSET_DIR=${WORK}/assets)
endif()

file(STRINGS "${SCRIPT}.expect" checks REGEX "^[^#]")
set(frames)
set(last 1)
foreach(check IN LISTS checks)
  if(NOT check MATCHES "^([0-9]+|log)[ \t]+(has|lacks|[0-9]+)[ \t]+(.+)$")
    message(FATAL_ERROR "${SCRIPT}.expect: bad line \"${check}\"")
  endif()
  if(NOT CMAKE_MATCH_1 STREQUAL "log")
    list(APPEND frames ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_1 GREATER last)
      set(last ${CMAKE_MATCH_1})
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES frames)
set(report_args)
foreach(f IN LISTS frames)
  list(APPEND report_args --report "${f}:${WORK}/report-${f}.txt")
endforeach()
set(screen_args)
if(DEFINED SCREEN)
  set(screen_args --screen ${SCREEN})
endif()

execute_process(
  COMMAND ${env} "${EXE}" --headless --seed 1 --start-scene ${START} --touches
          "${SCRIPT}.touches" --frames ${last} --data-dir "${WORK}/data" ${screen_args}
          ${report_args}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "glyphery exited with ${rc}\n${err}")
endif()
file(WRITE "${WORK}/log.txt" "${out}")

set(failures "")
foreach(check IN LISTS checks)
  string(REGEX MATCH "^([0-9]+|log)[ \t]+(has|lacks|[0-9]+)[ \t]+(.+)$" _ "${check}")
  set(frame ${CMAKE_MATCH_1})
  set(kind ${CMAKE_MATCH_2})
  set(pattern "${CMAKE_MATCH_3}")
  if(frame STREQUAL "log")
    set(file "${WORK}/log.txt")
  else()
    set(file "${WORK}/report-${frame}.txt")
  endif()
  file(STRINGS "${file}" lines)
  set(n 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      math(EXPR n "${n} + 1")
    endif()
  endforeach()
  if((kind STREQUAL "has" AND n EQUAL 0) OR (kind STREQUAL "lacks" AND n GREATER 0)
     OR (kind MATCHES "^[0-9]+$" AND NOT n EQUAL kind))
    string(APPEND failures "  ${check}    (${n} lines match, see ${file})\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${SCRIPT}: checks failed:\n${failures}")
endif()
message(STATUS "${SCRIPT}: all checks hold")
