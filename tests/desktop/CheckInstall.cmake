# Installs the game's component of the build into a scratch prefix outside the source
# tree, checks the desktop's files are in the usual places, then plays the installed copy
# with the source tree out of sight (hidden in a private mount namespace where the system
# allows one): it must find its data beside itself, and say so in one line when it cannot.
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DTOUCHES=<touch script>
#         -DINSTALL_ASSETS=<configured install asset dir> -P CheckInstall.cmake
string(RANDOM LENGTH 10 tag)
set(PREFIX "/tmp/glyphery-install-${tag}")
macro(fail why)
  file(REMOVE_RECURSE ${PREFIX})
  message(FATAL_ERROR "${why}")
endmacro()

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component game
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("cmake --install failed (${rc}):\n${out}\n${err}")
endif()
foreach(f bin/glyphery share/glyphery/dictionary.txt share/glyphery/dictionary.LICENSE
          share/glyphery/deal-exclusions.txt share/glyphery/deal-exclusions.LICENSE
          share/glyphery/fonts/DejaVuSans-Bold.ttf share/glyphery/fonts/DejaVu.LICENSE
          share/applications/glyphery.desktop share/icons/hicolor/256x256/apps/glyphery.png)
  if(NOT EXISTS ${PREFIX}/${f})
    fail("not installed: ${f}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/glyphery.desktop entry)
foreach(key "Name=Glyphery" "Exec=glyphery" "Icon=glyphery" "Type=Application")
  string(FIND "${entry}" "${key}" at)
  if(at LESS 0)
    fail("the desktop entry lacks ${key}")
  endif()
endforeach()
file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/glyphery.png head LIMIT 24 HEX)
# PNG signature, then the header chunk's 256 x 256.
if(NOT head MATCHES "^89504e470d0a1a0a.*49484452")
  fail("the icon is not a PNG: ${head}")
endif()

# Hide the source tree (and a copy installed at the configured prefix, which would mask a
# lookup that misses the data beside the program).
file(COPY ${TOUCHES} DESTINATION ${PREFIX}/test)
get_filename_component(touches ${TOUCHES} NAME)
set(hidden "")
execute_process(COMMAND unshare -rm true RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0)
  set(hidden unshare -rm sh -c
      "mount -t tmpfs none \"$1\" && (test ! -d \"$2\" || mount -t tmpfs none \"$2\") && shift 2 && exec \"$@\""
      sh ${SOURCE} ${INSTALL_ASSETS})
  set(installHidden TRUE)
else()
  message(STATUS "no private mount namespace here: the source tree stays visible")
  if(EXISTS ${INSTALL_ASSETS})
    set(installHidden FALSE)
  else()
    set(installHidden TRUE)
  endif()
endif()

function(play rcVar outVar errVar frames)
  execute_process(COMMAND ${hidden} ${CMAKE_COMMAND} -E env ${ARGN} ${PREFIX}/bin/glyphery
                          --headless --seed 1 --start-scene GameScene
                          --touches ${PREFIX}/test/${touches} --frames ${frames}
                          --data-dir ${PREFIX}/data
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${rcVar} "${rc}" PARENT_SCOPE)
  set(${outVar} "${out}" PARENT_SCOPE)
  set(${errVar} "${err}" PARENT_SCOPE)
endfunction()

# A whole game of turns: the word list is read (its marker word found) and the game ends.
play(rc out err 4500 --unset=GLYPHERY_ASSET_DIR)
if(NOT rc EQUAL 0 OR NOT out MATCHES "KPLX [0-9]+ Contains ZYMURGY" OR NOT out MATCHES
   "KPLX [0-9]+ GAMEOVER")
  fail("the installed game did not play: rc ${rc}\n${err}\n${out}")
endif()

# Data moved away from the program: GLYPHERY_ASSET_DIR leads to it.
file(RENAME ${PREFIX}/share/glyphery ${PREFIX}/moved)
play(rc out err 60 GLYPHERY_ASSET_DIR=${PREFIX}/moved)
if(NOT rc EQUAL 0 OR NOT out MATCHES "Contains ZYMURGY")
  fail("GLYPHERY_ASSET_DIR to the moved data: rc ${rc}\n${err}")
endif()

# No data anywhere, or only half of it: one line saying what is missing, exit 2.
if(installHidden)
  file(MAKE_DIRECTORY ${PREFIX}/words-only)
  file(COPY ${PREFIX}/moved/dictionary.txt DESTINATION ${PREFIX}/words-only)
  play(rc out err 60 GLYPHERY_ASSET_DIR=${PREFIX}/words-only)
  if(NOT rc EQUAL 2 OR NOT err MATCHES
     "^glyphery: cannot find the font \\(fonts/DejaVuSans-Bold.ttf\\) in [^\n]*words-only, [^\n]*; set GLYPHERY_ASSET_DIR[^\n]*\n$")
    fail("no font: rc ${rc}, stderr:\n${err}")
  endif()
  play(rc out err 60 --unset=GLYPHERY_ASSET_DIR)
  if(NOT rc EQUAL 2 OR NOT err MATCHES
     "^glyphery: cannot find the word list \\(dictionary.txt\\) in [^\n]*; set GLYPHERY_ASSET_DIR[^\n]*\n$")
    fail("no data: rc ${rc}, stderr:\n${err}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
