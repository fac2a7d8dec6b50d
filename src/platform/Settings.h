// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

namespace velmora::settings {

// Built-in settings. Each has a default and can be overridden by a preference
// key of the same name (tests and the offline demo point them at loopback).
// A base address that is not an absolute http(s) URL with a host and without
// query or fragment is reported once in the log and the default is used.
QUrl slovakStreamBase();      // "slovakStreamBase"
QUrl czechStreamBase();       // "czechStreamBase"
QUrl nowPlayingServiceBase(); // "nowPlayingServiceBase"
QUrl spotifyWebBase();        // "spotifyWebBase"
QUrl websiteUrl();            // "websiteUrl"
QString legacyLoginHelperId(); // "legacyLoginHelperId"
// A GStreamer sink description; empty means the desktop's default output.
QString audioSink();          // "audioSink"

// The text form of a base address without a trailing slash, ready for
// appending "/path".
QString baseText(const QUrl& base);

} // namespace velmora::settings
