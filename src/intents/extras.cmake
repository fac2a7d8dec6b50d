# SPDX-License-Identifier: GPL-3.0-or-later
# D-Bus glue of the intents interface, generated from its interface XML: the
# adaptor that the running application exports and the proxy through which the
# command line calls it.
set(intents_dbus_xml ${CMAKE_SOURCE_DIR}/resources/dbus/app.velmora.Velmora.Intents.xml)
set_source_files_properties(${intents_dbus_xml} PROPERTIES
  CLASSNAME IntentsProxy
  NO_NAMESPACE ON)
qt_add_dbus_interface(intents_dbus_sources ${intents_dbus_xml} IntentsProxy)
qt_add_dbus_adaptor(intents_dbus_sources ${intents_dbus_xml}
  platform/linux/bus/DBusIntentService.h velmora::platform::linux_::IntentsObject
  IntentsAdaptor IntentsAdaptor)
target_sources(velmora_core PRIVATE ${intents_dbus_sources})
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR})

# The session bus starts Velmora on the first request when none runs. The build
# tree's copy points at the executable built here (tests give it to a private
# bus as a service directory); the installed copy at the installed executable.
set(intents_service_template ${CMAKE_SOURCE_DIR}/resources/dbus/app.velmora.Velmora.service.in)
set(VELMORA_EXECUTABLE "$<TARGET_FILE:velmora>")
file(READ ${intents_service_template} intents_service_text)
string(CONFIGURE "${intents_service_text}" intents_service_build @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/dbus-1/services/app.velmora.Velmora.service
     CONTENT "${intents_service_build}")
# The installed copy is written when installing, so that it names the prefix
# installed to ("cmake --install build --prefix ~/.local" included), not the
# one configured.
include(GNUInstallDirs)
set(intents_service_installed ${CMAKE_BINARY_DIR}/dbus-1/install/app.velmora.Velmora.service)
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(intents_installed_bindir "${CMAKE_INSTALL_BINDIR}")
else()
  set(intents_installed_bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
endif()
install(CODE "
  set(VELMORA_EXECUTABLE \"${intents_installed_bindir}/velmora\")
  configure_file(\"${intents_service_template}\" \"${intents_service_installed}\" @ONLY)
")
install(FILES ${intents_service_installed}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/dbus-1/services)
