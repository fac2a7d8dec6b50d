# SPDX-License-Identifier: GPL-3.0-or-later
# GIO answers "which application opens this URL scheme" from the desktop's
# MIME associations (the workspace service). GStreamer's flags bring GLib and
# GObject, but not GIO.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(velmora_core PUBLIC PkgConfig::GIO)
