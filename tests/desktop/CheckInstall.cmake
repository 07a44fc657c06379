# Installs the game's component of the build into a scratch prefix and checks the desktop's files are in the
# usual places.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch dir> -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component game
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()
foreach(f bin/glyphery share/glyphery/dictionary.txt share/glyphery/dictionary.LICENSE
          share/glyphery/fonts/DejaVuSans.ttf share/glyphery/fonts/DejaVu.LICENSE
          share/applications/glyphery.desktop share/icons/hicolor/256x256/apps/glyphery.png)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(READ ${PREFIX}/share/applications/glyphery.desktop entry)
foreach(key "Name=Glyphery" "Exec=glyphery" "Icon=glyphery" "Type=Application")
  string(FIND "${entry}" "${key}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks ${key}")
  endif()
endforeach()
file(READ ${PREFIX}/share/icons/hicolor/256x256/apps/glyphery.png head LIMIT 24 HEX)
# PNG signature, then the header chunk's 256 x 256.
if(NOT head MATCHES "^89504e470d0a1a0a.*49484452")
  message(FATAL_ERROR "the icon is not a PNG: ${head}")
endif()
