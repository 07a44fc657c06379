# Puts the browser build's page together in one folder that a server can serve as it
# is (cmake -P, run by the glyphery-page target):
#   - glyphery.js, .wasm and .data and the icons under names with their content's hash
#     (NAME.HASH.EXT), which may therefore be cached for ever;
#   - index.html, the manifest and the service worker under their own names, with the
#     hashed names written in (these three are revalidated on every visit);
#   - the JavaScript, the game's and index.html's own, with its names shortened and its
#     code compacted by terser (emscripten only strips its white space);
#   - a brotli twin of each text and program file;
#   - nothing else: files of earlier builds are removed.
# Variables: BUILD (the folder of emscripten's output and the icons), SOURCE (app/web),
# OUT (the page's folder), BROTLI (the brotli program), TERSER (the terser program).
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
foreach(_var BUILD SOURCE OUT BROTLI TERSER)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "WebPage.cmake needs -D${_var}=...")
  endif()
endforeach()
file(MAKE_DIRECTORY ${OUT})

set(_keep)
# Copies FILE into the page as STEM.HASH.EXT and sets VAR to that name.
function(hashed var file stem ext)
  file(SHA256 ${file} _sum)
  string(SUBSTRING ${_sum} 0 16 _short)
  set(_name ${stem}.${_short}.${ext})
  file(COPY_FILE ${file} ${OUT}/${_name} ONLY_IF_DIFFERENT)
  set(${var} ${_name} PARENT_SCOPE)
  set(_keep ${_keep} ${_name} PARENT_SCOPE)
endfunction()

# Runs terser on the file IN into OUT, with terser's further options after them.
# A node from elsewhere than Debian's does not look in Debian's module folder.
function(tersed in out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
                          ${TERSER} ${in} ${ARGN} -o ${out}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "terser failed on ${in}")
  endif()
endfunction()

# The page and the game's script reach each other through Module (and window.glyphery,
# a property): the game's script keeps that one global name and has all its others
# shortened, and what nothing calls dropped (2 KB less with brotli than its local names
# alone). The page's own script keeps its global names.
tersed(${BUILD}/glyphery.js ${BUILD}/web-assets/glyphery.min.js
       --compress toplevel=true,passes=2 --mangle toplevel=true,reserved=[Module])
hashed(_js ${BUILD}/web-assets/glyphery.min.js glyphery js)
hashed(_wasm ${BUILD}/glyphery.wasm glyphery wasm)
hashed(_data ${BUILD}/glyphery.data glyphery data)
hashed(_icon192 ${BUILD}/web-assets/icon-192.png icon-192 png)
hashed(_icon512 ${BUILD}/web-assets/icon-512.png icon-512 png)
hashed(_iconmask ${BUILD}/web-assets/icon-maskable-512.png icon-maskable-512 png)

# Writes TEXT to the page's NAME, touching the file only when it changes (its time is
# part of the server's ETag).
function(page_file name text)
  file(WRITE ${OUT}/${name}.new "${text}")
  file(COPY_FILE ${OUT}/${name}.new ${OUT}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}/${name}.new)
  set(_keep ${_keep} ${name} PARENT_SCOPE)
endfunction()

file(READ ${SOURCE}/index.html _html)
string(REPLACE "@GLYPHERY_JS@" ${_js} _html "${_html}")
string(REPLACE "@GLYPHERY_WASM@" ${_wasm} _html "${_html}")
string(REPLACE "@GLYPHERY_DATA@" ${_data} _html "${_html}")
string(REPLACE "@ICON_192@" ${_icon192} _html "${_html}")
# The page's one inline script, compacted as the game's is.
string(FIND "${_html}" "<script>\n" _open)
string(FIND "${_html}" "</script>" _close REVERSE)
if(_open LESS 0 OR _close LESS _open)
  message(FATAL_ERROR "index.html has no inline <script> to compact")
endif()
math(EXPR _from "${_open} + 9")
math(EXPR _length "${_close} - ${_from}")
string(SUBSTRING "${_html}" ${_from} ${_length} _script)
file(WRITE ${BUILD}/web-assets/index.js "${_script}")
tersed(${BUILD}/web-assets/index.js ${BUILD}/web-assets/index.min.js --compress --mangle)
file(READ ${BUILD}/web-assets/index.min.js _script)
string(SUBSTRING "${_html}" 0 ${_from} _head)
string(SUBSTRING "${_html}" ${_close} -1 _tail)
set(_html "${_head}${_script}\n${_tail}")
page_file(index.html "${_html}")

file(READ ${SOURCE}/manifest.webmanifest _manifest)
string(REPLACE "@ICON_192@" ${_icon192} _manifest "${_manifest}")
string(REPLACE "@ICON_512@" ${_icon512} _manifest "${_manifest}")
string(REPLACE "@ICON_MASKABLE@" ${_iconmask} _manifest "${_manifest}")
page_file(manifest.webmanifest "${_manifest}")

# What the game needs to start and play offline goes into the worker's cache; the icons
# do not (a browser takes them when it installs the page, and keeps them), so a first
# visit does not fetch them. The cache is named after everything that would change it.
set(_files index.html manifest.webmanifest ${_js} ${_wasm} ${_data})
string(SHA256 _build "${_html}${_manifest}${_files}")
string(SUBSTRING ${_build} 0 16 _build)
set(_list)
foreach(_f ${_files})
  list(APPEND _list "'${_f}'")
endforeach()
list(JOIN _list ", " _list)
file(READ ${SOURCE}/sw.js _sw)
string(REPLACE "@BUILD_ID@" ${_build} _sw "${_sw}")
string(REPLACE "@FILES@" "${_list}" _sw "${_sw}")
page_file(sw.js "${_sw}")

# Brotli twins of what compresses (PNGs do not), each made again when its file is newer.
foreach(_f index.html manifest.webmanifest sw.js ${_js} ${_wasm} ${_data})
  if(NOT EXISTS ${OUT}/${_f}.br OR ${OUT}/${_f} IS_NEWER_THAN ${OUT}/${_f}.br)
    execute_process(COMMAND ${BROTLI} -f -q 11 -o ${OUT}/${_f}.br ${OUT}/${_f}
                    RESULT_VARIABLE _rc)
    if(NOT _rc EQUAL 0)
      message(FATAL_ERROR "brotli failed on ${_f}")
    endif()
  endif()
  list(APPEND _keep ${_f}.br)
endforeach()

# An earlier build's files go: the folder is the page, all of it.
file(GLOB _present RELATIVE ${OUT} ${OUT}/*)
foreach(_f ${_present})
  if(NOT _f IN_LIST _keep)
    file(REMOVE_RECURSE ${OUT}/${_f})
  endif()
endforeach()
