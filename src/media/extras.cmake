# SPDX-License-Identifier: GPL-3.0-or-later
# The MPRIS player's D-Bus glue, generated from the interface XML.
set(mpris_dir ${CMAKE_SOURCE_DIR}/src/platform/linux/bus)
set(mpris_glue)
qt_add_dbus_adaptor(mpris_glue ${mpris_dir}/org.mpris.MediaPlayer2.xml
  platform/linux/bus/MprisPlayer.h velmora::platform::linux_::MprisPlayer
  mprisrootadaptor MediaPlayer2Adaptor)
qt_add_dbus_adaptor(mpris_glue ${mpris_dir}/org.mpris.MediaPlayer2.Player.xml
  platform/linux/bus/MprisPlayer.h velmora::platform::linux_::MprisPlayer
  mprisplayeradaptor MediaPlayer2PlayerAdaptor)
target_sources(velmora_core PRIVATE ${mpris_glue})
target_include_directories(velmora_core PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
