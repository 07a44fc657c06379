# The browser build (emcmake cmake ...): the game compiled to WebAssembly with
# emscripten. The desktop backend, the score service and the benchmarks stay out; the
# crypto comes from Mbed TLS, and the header-only libraries from their Debian packages.
set(GLYPHERY_BUILD_DESKTOP OFF CACHE BOOL "" FORCE)
set(GLYPHERY_BUILD_SERVER OFF CACHE BOOL "" FORCE)
set(GLYPHERY_BUILD_BENCH OFF CACHE BOOL "" FORCE)
if(GLYPHERY_SANITIZE)
  message(FATAL_ERROR "the browser build has no sanitizer build; GLYPHERY_SANITIZE must be OFF")
endif()

# The store's JSON parse reports bad files by exception: native WebAssembly exceptions,
# on every object and at every link.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Link-time optimization over the whole program: the linker drops and merges what no
# call reaches across the libraries (15 KB less to download).
option(GLYPHERY_WEB_LTO "Link-time optimization of the browser build" ON)
if(GLYPHERY_WEB_LTO)
  add_compile_options(-flto)
  add_link_options(-flto)
endif()
# This libc++ has coroutines only as <experimental/coroutine> (platform/coroutine.h),
# which its compiler accepts with a deprecation warning on every coroutine.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# emcc's optimizer runs on node with Debian's acorn, which a node from elsewhere does
# not look for in Debian's folder.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")

# node runs what the tests and tools run; emscripten 3.1.6's output trips over node's
# own fetch.
set(GLYPHERY_NODE_EXECUTABLE node CACHE STRING "node for the WebAssembly tests")
set(CMAKE_CROSSCOMPILING_EMULATOR ${GLYPHERY_NODE_EXECUTABLE} --no-experimental-fetch)

# Only the header folders of Debian's header-only packages: /usr/include as a whole
# would bring the host's C library in.
set(_sysinc ${CMAKE_BINARY_DIR}/web-sysinc)
file(MAKE_DIRECTORY ${_sysinc})
foreach(_dir nlohmann)
  if(NOT EXISTS /usr/include/${_dir})
    message(FATAL_ERROR "/usr/include/${_dir} is missing (tools/setup-deps.sh web installs it)")
  endif()
  file(CREATE_LINK /usr/include/${_dir} ${_sysinc}/${_dir} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_sysinc})
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_include_directories(PkgConfig::STB SYSTEM INTERFACE /usr/include/stb)

# Mbed TLS's crypto library with only the modules the game uses, built once from
# Debian's source package and kept; asked for at every configure, so a changed config
# (tools/mbedtls-web-config.h) takes its own build.
set(GLYPHERY_MBEDTLS_WEB_ROOT "" CACHE PATH "Mbed TLS built for emscripten (empty: build it)")
set(_mbedtls ${GLYPHERY_MBEDTLS_WEB_ROOT})
if(NOT _mbedtls)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/build-mbedtls-web.sh
                  OUTPUT_VARIABLE _mbedtls OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "tools/build-mbedtls-web.sh failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/tools/build-mbedtls-web.sh
               ${CMAKE_SOURCE_DIR}/tools/mbedtls-web-config.h)
endif()
add_library(glyphery_mbedcrypto STATIC IMPORTED)
set_target_properties(glyphery_mbedcrypto PROPERTIES
  IMPORTED_LOCATION ${_mbedtls}/lib/libmbedcrypto.a
  INTERFACE_INCLUDE_DIRECTORIES ${_mbedtls}/include)

# zlib, built once from Debian's source package and kept, as Mbed TLS is.
set(GLYPHERY_ZLIB_WEB_ROOT "" CACHE PATH "zlib built for emscripten (empty: build it)")
set(_zlib ${GLYPHERY_ZLIB_WEB_ROOT})
if(NOT _zlib)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/build-zlib-web.sh
                  OUTPUT_VARIABLE _zlib OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "tools/build-zlib-web.sh failed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_SOURCE_DIR}/tools/build-zlib-web.sh)
endif()
add_library(glyphery_zlib STATIC IMPORTED)
set_target_properties(glyphery_zlib PROPERTIES
  IMPORTED_LOCATION ${_zlib}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${_zlib}/include)

# GoogleTest from Debian's source package, compiled with the rest.
if(GLYPHERY_BUILD_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(_lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${_lib})
      add_library(GTest::${_lib} ALIAS ${_lib})
    endif()
  endforeach()
endif()
