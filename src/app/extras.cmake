# Installing the tray application: the program, its desktop entry and its
# icon (the status-bar image and the icon are also compiled into the program).
include(GNUInstallDirs)
# (the executable is defined after this file is read, hence the expression)
install(PROGRAMS $<TARGET_FILE:velmora> DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/velmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/images/AppIcon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME velmora.svg)
