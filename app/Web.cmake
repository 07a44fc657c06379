# The browser build's executables.
#
# glyphery-node: the same main() as the desktop's, headless only, run by node on the
# host's files; its output is compared with the native game's.
add_executable(glyphery-node main.cpp)
target_link_libraries(glyphery-node PRIVATE glyphery_app_options glyphery_content)
# No HTTP client under node: a request fails at once with a warning.
target_compile_definitions(glyphery-node PRIVATE GLYPHERY_HAVE_DESKTOP=0 GLYPHERY_HAVE_CURL=0)
target_link_options(glyphery-node PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
