# The browser build's executables.
#
# glyphery-node: the same main() as the desktop's, headless only, run by node on the
# host's files; its output is compared with the native game's.
add_executable(glyphery-node main.cpp ReplayRun.cpp)
target_link_libraries(glyphery-node PRIVATE glyphery_app_options glyphery_content)
# No HTTP client under node: a request fails at once with a warning.
target_compile_definitions(glyphery-node PRIVATE GLYPHERY_HAVE_DESKTOP=0 GLYPHERY_HAVE_CURL=0)
# emscripten's small allocator: 2 KB less to download than dlmalloc, as fast for the
# game (a whole headless game under node takes the same time with either).
set(GLYPHERY_WEB_MALLOC emmalloc CACHE STRING "The allocator of the page and of glyphery-node")
target_link_options(glyphery-node PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
                    -sMALLOC=${GLYPHERY_WEB_MALLOC})
# Its own start (the WebAssembly compiled while the runtime is set up) and system calls
# (random bytes, fsync) under node: app/node/.
set(_node_js ${CMAKE_CURRENT_SOURCE_DIR}/node/pre.js ${CMAKE_CURRENT_SOURCE_DIR}/node/library.js)
target_link_options(glyphery-node PRIVATE "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/node/pre.js"
                    "SHELL:--js-library ${CMAKE_CURRENT_SOURCE_DIR}/node/library.js")
set_property(TARGET glyphery-node APPEND PROPERTY LINK_DEPENDS ${_node_js})

# glyphery-web: the game of the page. build/web/ gets glyphery.js, glyphery.wasm and
# glyphery.data (the page's folder, below, takes them under hashed names); the data
# holds only the files the game loads: the dictionary, the words it never deals and the
# bold face (the regular face is not used), cut down to the Latin letters of western
# and central Europe (Latin-1, Extended-A, Romanian's comma letters), punctuation and
# signs, with kerning as its only layout feature (all the font code reads), since every
# glyph and table of the face is a download (24 KB with brotli before, 14 KB now).
find_program(GLYPHERY_PYFTSUBSET pyftsubset REQUIRED)
set(_assets ${CMAKE_SOURCE_DIR}/assets)
set(_font ${CMAKE_BINARY_DIR}/web-assets/DejaVuSans-Bold.ttf)
add_custom_command(
  OUTPUT ${_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-assets
  COMMAND ${GLYPHERY_PYFTSUBSET} ${_assets}/fonts/DejaVuSans-Bold.ttf
          "--unicodes=U+0020-007E,U+00A0-017F,U+0218-021B,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD"
          "--layout-features=kern" --no-hinting --notdef-outline --drop-tables+=FFTM
          --output-file=${_font}
  DEPENDS ${_assets}/fonts/DejaVuSans-Bold.ttf
  COMMENT "The bold face for the page, Latin only"
  VERBATIM)
add_custom_target(glyphery-web-font DEPENDS ${_font})

# The word list packed (board/WordPack.h): 263 KB with brotli as text, 159 KB packed; the
# game unpacks it at load into the same text.
add_executable(glyphery-pack-words ${CMAKE_SOURCE_DIR}/tools/pack-words.cpp
               ${CMAKE_SOURCE_DIR}/board/WordPack.cpp)
target_link_libraries(glyphery-pack-words PRIVATE glyphery_options)
target_link_options(glyphery-pack-words PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sALLOW_MEMORY_GROWTH=1)
set(_words ${CMAKE_BINARY_DIR}/web-assets/dictionary.pack)
add_custom_command(
  OUTPUT ${_words}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-assets
  COMMAND ${GLYPHERY_NODE_EXECUTABLE} --no-experimental-fetch
          $<TARGET_FILE:glyphery-pack-words> ${_assets}/dictionary.txt ${_words}
  DEPENDS glyphery-pack-words ${_assets}/dictionary.txt
  COMMENT "Packing the word list for the page"
  VERBATIM)
add_custom_target(glyphery-web-words DEPENDS ${_words})

# The page's tests read the game through a probe (WebProbe.cpp); the page that ships
# has none.
option(GLYPHERY_WEB_PROBE "Build the page with the probe its tests read the game through" OFF)
set(_exports _main _glyphery_sync_saves _glyphery_saves_ready _glyphery_make_way)
add_executable(glyphery-web web_main.cpp)
if(GLYPHERY_WEB_PROBE)
  target_sources(glyphery-web PRIVATE WebProbe.cpp)
  list(APPEND _exports _glyphery_probe _glyphery_probe_open _glyphery_probe_seed)
endif()
list(JOIN _exports "," _exports)
set_target_properties(glyphery-web PROPERTIES OUTPUT_NAME glyphery
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(glyphery-web PRIVATE glyphery_content glyphery_web
                      nlohmann_json::nlohmann_json)
add_dependencies(glyphery-web glyphery-web-font glyphery-web-words)
target_link_options(glyphery-web PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMALLOC=${GLYPHERY_WEB_MALLOC}
  "-sEXPORTED_FUNCTIONS=${_exports}"
  "-sEXPORTED_RUNTIME_METHODS=UTF8ToString"
  "SHELL:--preload-file ${_words}@/assets/dictionary.pack"
  "SHELL:--preload-file ${_assets}/deal-exclusions.txt@/assets/deal-exclusions.txt"
  "SHELL:--preload-file ${_font}@/assets/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET glyphery-web APPEND PROPERTY LINK_DEPENDS
             ${_words} ${_assets}/deal-exclusions.txt ${_font})
# The icons, drawn by the desktop's icon tool (run by node): 192 and 512 pixels, and a
# maskable one on the night backdrop for home screens that cut their own shape.
add_executable(glyphery-make-icon ${CMAKE_SOURCE_DIR}/tools/make-icon.cpp
               ${CMAKE_SOURCE_DIR}/tools/stb_image_write_web.cpp)
set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/stb_image_write_web.cpp
                            PROPERTIES COMPILE_OPTIONS -w)
target_link_libraries(glyphery-make-icon PRIVATE glyphery_platform PkgConfig::STB)
target_link_options(glyphery-make-icon PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    -sALLOW_MEMORY_GROWTH=1)
set(_icons)
foreach(_icon "icon-192.png;192" "icon-512.png;512" "icon-maskable-512.png;512;--maskable")
  list(POP_FRONT _icon _name)
  set(_out ${CMAKE_BINARY_DIR}/web-assets/${_name})
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/web-assets
    COMMAND ${GLYPHERY_NODE_EXECUTABLE} --no-experimental-fetch
            $<TARGET_FILE:glyphery-make-icon> ${_out} ${_icon}
    DEPENDS glyphery-make-icon ${_assets}/fonts/DejaVuSans-Bold.ttf
    COMMENT "Drawing the page's icon ${_name}"
    VERBATIM)
  list(APPEND _icons ${_out})
endforeach()

# build/web/page/: the page as a server serves it (cmake/WebPage.cmake): the game's
# files and icons under content-hashed names, index.html, the manifest and the service
# worker with those names written in, brotli twins, and nothing of an older build.
set(GLYPHERY_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
find_program(GLYPHERY_BROTLI brotli REQUIRED)
find_program(GLYPHERY_TERSER terser REQUIRED)
set(_stamp ${CMAKE_BINARY_DIR}/web-assets/page.stamp)
add_custom_command(
  OUTPUT ${_stamp}
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/web
          -DOUT=${GLYPHERY_WEB_PAGE_DIR} -DBROTLI=${GLYPHERY_BROTLI} -DTERSER=${GLYPHERY_TERSER}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebPage.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
  DEPENDS glyphery-web ${_icons} ${CMAKE_SOURCE_DIR}/cmake/WebPage.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js
          ${CMAKE_CURRENT_SOURCE_DIR}/web/manifest.webmanifest
  COMMENT "Putting the page together in ${GLYPHERY_WEB_PAGE_DIR}"
  VERBATIM)
add_custom_target(glyphery-page ALL DEPENDS ${_stamp})

# The game's code is built for size, but for the few files whose loops the start-up and
# the frames wait on, built for speed: the painters' pixel loops and the scene art that
# drives them (the start-up paints every picture), the word list's index and the
# engine's tick and object walk. The rest runs seldom or briefly: 45 KB less to
# download, and a start-up and a headless game as quick as with all of it at -O3.
# -Oz keeps inlining here (emcc's -Oz alone turns it off for the whole file, even with
# a -O3 after it), which makes smaller code still, and much quicker code.
set(GLYPHERY_WEB_SIZE_TARGETS glyphery_board glyphery_glue glyphery_content glyphery_screens
    glyphery_highscores glyphery_prefs glyphery_platform glyphery_gl glyphery_gl_geometry
    glyphery_web glyphery_posix glyphery_stb glyphery_compress glyphery_crypto
    glyphery_headless glyphery_app_options glyphery-web glyphery-node)
set(GLYPHERY_WEB_SPEED_SOURCES
    content/kit/ArtPainter.cpp content/kit/ArtKit.cpp content/game/GameArt.cpp
    content/game/BoardArt.cpp board/Dict.cpp platform/core/engine.cpp
    platform/core/object.cpp platform/core/math.cpp)
set(GLYPHERY_WEB_SIZE_FLAGS -Oz -sINLINING_LIMIT=0)
set(_speed ${GLYPHERY_WEB_SPEED_SOURCES})
list(TRANSFORM _speed PREPEND ${CMAKE_SOURCE_DIR}/)
foreach(_target IN LISTS GLYPHERY_WEB_SIZE_TARGETS)
  get_target_property(_dir ${_target} SOURCE_DIR)
  get_target_property(_sources ${_target} SOURCES)
  foreach(_source IN LISTS _sources)
    get_filename_component(_source ${_source} ABSOLUTE BASE_DIR ${_dir})
    if(_source MATCHES "[.]c(pp)?$" AND NOT _source IN_LIST _speed)
      set_property(SOURCE ${_source} DIRECTORY ${_dir} APPEND
                   PROPERTY COMPILE_OPTIONS ${GLYPHERY_WEB_SIZE_FLAGS})
    endif()
  endforeach()
endforeach()
# The game's code is built without C++ exceptions (5 KB less with brotli: no unwinding
# code around every call), but for the files that catch one (the store reading a bad
# file, the game kept to continue, a stored time that is no number) and every file that
# reaches the JSON library, which throws: its inline code must be built alike wherever it
# is used (the stand-in header below stops the build of a file without exceptions that
# includes it). A throw anywhere else ends the game, as it did before, when nothing
# caught it.
set(GLYPHERY_WEB_EXCEPTION_SOURCES
    prefs/VaultStore.cpp prefs/SavedGame.cpp prefs/FirstSetKey.cpp
    platform/posix/prefs_file.cpp highscores/HighScoresView.cpp highscores/PostQueue.cpp
    highscores/HighScores.cpp highscores/HighScoresTables.cpp highscores/ScoreTestScene.cpp
    board/BoardTurn.cpp board/BoardInput.cpp board/Score.cpp screens/MenuScene.cpp
    app/main.cpp app/web_main.cpp app/WebProbe.cpp)
foreach(_target glyphery_board glyphery_glue glyphery_content glyphery_screens
        glyphery_highscores glyphery_prefs glyphery_platform glyphery_gl glyphery_gl_geometry
        glyphery_web glyphery_posix glyphery_stb glyphery_compress glyphery_crypto
        glyphery_headless glyphery_app_options glyphery-web glyphery-node)
  target_compile_options(${_target} PRIVATE -fno-exceptions)
  target_include_directories(${_target} BEFORE PRIVATE ${CMAKE_SOURCE_DIR}/cmake/web-no-exceptions)
endforeach()
foreach(_source IN LISTS GLYPHERY_WEB_EXCEPTION_SOURCES)
  get_filename_component(_dir ${CMAKE_SOURCE_DIR}/${_source} DIRECTORY)
  set_property(SOURCE ${CMAKE_SOURCE_DIR}/${_source} DIRECTORY ${_dir} APPEND
               PROPERTY COMPILE_OPTIONS -fexceptions)
endforeach()
