# The browser build's executables.
#
# glyphery-node: the same main() as the desktop's, headless only, run by node on the
# host's files; its output is compared with the native game's.
add_executable(glyphery-node main.cpp)
target_link_libraries(glyphery-node PRIVATE glyphery_app_options glyphery_content)
# No HTTP client under node: a request fails at once with a warning.
target_compile_definitions(glyphery-node PRIVATE GLYPHERY_HAVE_DESKTOP=0 GLYPHERY_HAVE_CURL=0)
target_link_options(glyphery-node PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

# glyphery-web: the page. build/web/ gets index.html, glyphery.js, glyphery.wasm and
# glyphery.data, which holds only the files the game loads: the dictionary, the words it
# never deals and the bold face (the regular face is not used), cut down to the Latin
# letters, punctuation and signs, since every glyph of the face is a download.
find_program(GLYPHERY_PYFTSUBSET pyftsubset REQUIRED)
set(_assets ${CMAKE_SOURCE_DIR}/assets)
set(_font ${CMAKE_BINARY_DIR}/web-assets/DejaVuSans-Bold.ttf)
add_custom_command(
  OUTPUT ${_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-assets
  COMMAND ${GLYPHERY_PYFTSUBSET} ${_assets}/fonts/DejaVuSans-Bold.ttf
          "--unicodes=U+0020-007E,U+00A0-024F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD"
          "--layout-features=*" --no-hinting --notdef-outline --drop-tables+=FFTM
          --output-file=${_font}
  DEPENDS ${_assets}/fonts/DejaVuSans-Bold.ttf
  COMMENT "The bold face for the page, Latin only"
  VERBATIM)
add_custom_target(glyphery-web-font DEPENDS ${_font})

add_executable(glyphery-web web_main.cpp WebProbe.cpp)
set_target_properties(glyphery-web PROPERTIES OUTPUT_NAME glyphery
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(glyphery-web PRIVATE glyphery_content glyphery_web
                      nlohmann_json::nlohmann_json)
add_dependencies(glyphery-web glyphery-web-font)
target_link_options(glyphery-web PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
  "-sEXPORTED_FUNCTIONS=_main,_glyphery_sync_saves,_glyphery_saves_ready,_glyphery_probe"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString"
  "SHELL:--preload-file ${_assets}/dictionary.txt@/assets/dictionary.txt"
  "SHELL:--preload-file ${_assets}/deal-exclusions.txt@/assets/deal-exclusions.txt"
  "SHELL:--preload-file ${_font}@/assets/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET glyphery-web APPEND PROPERTY LINK_DEPENDS
             ${_assets}/dictionary.txt ${_assets}/deal-exclusions.txt ${_font})
# Each file also as brotli, made with it every time, which the score service sends to
# browsers that take it (a copy left from an older build would be served instead).
find_program(GLYPHERY_BROTLI brotli REQUIRED)
set(_page ${CMAKE_BINARY_DIR}/index.html)
add_custom_command(
  OUTPUT ${_page} ${_page}.br
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${_page}
  COMMAND ${GLYPHERY_BROTLI} -f -q 11 -o ${_page}.br ${_page}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  VERBATIM)
add_custom_target(glyphery-web-page DEPENDS ${_page} ${_page}.br)
add_dependencies(glyphery-web glyphery-web-page)
set(_brotli)
foreach(_file glyphery.js glyphery.wasm glyphery.data)
  list(APPEND _brotli COMMAND ${GLYPHERY_BROTLI} -f -q 11 -o ${CMAKE_BINARY_DIR}/${_file}.br
                      ${CMAKE_BINARY_DIR}/${_file})
endforeach()
add_custom_command(TARGET glyphery-web POST_BUILD ${_brotli} VERBATIM)
