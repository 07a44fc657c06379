# What `cmake --install` puts where: the game, its data files (found at run time in
# ../share/glyphery beside the program, so any --prefix works, else in the configured
# CMAKE_INSTALL_PREFIX/share/glyphery), a desktop entry and an icon for the application
# menus; all in the "game" component, so
# `cmake --install build --component game` installs the game without the score service.
include(GNUInstallDirs)

install(TARGETS glyphery RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/assets/dictionary.txt ${CMAKE_SOURCE_DIR}/assets/dictionary.LICENSE
              ${CMAKE_SOURCE_DIR}/assets/deal-exclusions.txt
              ${CMAKE_SOURCE_DIR}/assets/deal-exclusions.LICENSE
        DESTINATION share/glyphery COMPONENT game)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/fonts DESTINATION share/glyphery COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/app/glyphery.desktop DESTINATION share/applications
        COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/app/glyphery.png DESTINATION share/icons/hicolor/256x256/apps
        COMPONENT game)
