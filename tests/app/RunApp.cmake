# Runs the glyphery executable once and checks its exit code, its standard output and
# its standard error; for a start-up run also the run counter in the preference file.
#
#   cmake -DAPP=<glyphery> -DWORK=<scratch folder> -DARGS="a|b|c" -DEXPECT_RC=<n>
#         [-DEXPECT_STDOUT_FILE=<file>] [-DEXPECT_STDOUT_REGEX=<re>]
#         [-DEXPECT_STDERR_LINE_REGEX=<re>] [-DFRESH_DATA=ON]
#         [-DEXPECT_RUNCOUNTS="1|2"] -P RunApp.cmake
#
# ARGS uses '|' between arguments; "@WORK@" in it stands for the scratch folder.
# EXPECT_STDERR_LINE_REGEX asks for exactly one line on standard error, matching it,
# and nothing on standard output; without it standard error must stay empty.
# EXPECT_RUNCOUNTS runs the same command once per value, each time checking that
# <WORK>/data/prefs.json then holds that "RunCount".
cmake_minimum_required(VERSION 3.25)

foreach(required APP WORK EXPECT_RC)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "RunApp.cmake needs -D${required}=...")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
if(FRESH_DATA)
  file(REMOVE_RECURSE "${WORK}/data")
endif()

string(REPLACE "@WORK@" "${WORK}" args "${ARGS}")
string(REPLACE "|" ";" args "${args}")

if(DEFINED EXPECT_RUNCOUNTS)
  string(REPLACE "|" ";" runcounts "${EXPECT_RUNCOUNTS}")
else()
  set(runcounts "-")
endif()

foreach(runcount IN LISTS runcounts)
  execute_process(
    COMMAND "${APP}" ${args}
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 120)
  set(shown "command: ${APP} ${args}\n--- stdout ---\n${out}--- stderr ---\n${err}")

  if(NOT rc STREQUAL "${EXPECT_RC}")
    message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_RC}\n${shown}")
  endif()

  if(DEFINED EXPECT_STDERR_LINE_REGEX)
    if(NOT out STREQUAL "")
      message(FATAL_ERROR "expected nothing on standard output\n${shown}")
    endif()
    string(REGEX MATCHALL "\n" breaks "${err}")
    list(LENGTH breaks lines)
    if(NOT lines EQUAL 1 OR NOT err MATCHES "\n$")
      message(FATAL_ERROR "expected exactly one line on standard error\n${shown}")
    endif()
    if(NOT err MATCHES "${EXPECT_STDERR_LINE_REGEX}")
      message(FATAL_ERROR "standard error does not match \"${EXPECT_STDERR_LINE_REGEX}\"\n${shown}")
    endif()
  elseif(NOT err STREQUAL "")
    message(FATAL_ERROR "expected nothing on standard error\n${shown}")
  endif()

  if(DEFINED EXPECT_STDOUT_FILE)
    file(READ "${EXPECT_STDOUT_FILE}" expected)
    if(NOT out STREQUAL expected)
      message(FATAL_ERROR "standard output differs from ${EXPECT_STDOUT_FILE}\n--- expected ---\n${expected}${shown}")
    endif()
  endif()
  if(DEFINED EXPECT_STDOUT_REGEX AND NOT out MATCHES "${EXPECT_STDOUT_REGEX}")
    message(FATAL_ERROR "standard output does not match \"${EXPECT_STDOUT_REGEX}\"\n${shown}")
  endif()

  if(NOT runcount STREQUAL "-")
    set(prefs "${WORK}/data/prefs.json")
    if(NOT EXISTS "${prefs}")
      message(FATAL_ERROR "no ${prefs} after the run\n${shown}")
    endif()
    file(READ "${prefs}" json)
    string(JSON stored ERROR_VARIABLE json_error GET "${json}" RunCount)
    if(json_error)
      message(FATAL_ERROR "${prefs}: ${json_error}\n${json}")
    endif()
    if(NOT stored EQUAL runcount)
      message(FATAL_ERROR "RunCount is ${stored}, expected ${runcount}\n${json}")
    endif()
  endif()
endforeach()
