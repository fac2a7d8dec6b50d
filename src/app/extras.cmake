# Installing the tray application: its desktop entry (the program itself, its
# icons and the rest of what a desktop needs are installed by packaging/).
include(GNUInstallDirs)
install(FILES ${CMAKE_SOURCE_DIR}/resources/velmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
