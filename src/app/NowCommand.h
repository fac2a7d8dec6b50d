// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stations/Station.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// A text folded for matching station names: canonical decomposition, the
// combining marks dropped, then case folding. «Rádiožurnál» → «radiozurnal».
QString foldedForMatching(const QString& text);

// The station a command-line word names: its exact id, otherwise the station
// whose name matches ignoring case and diacritics.
std::optional<Station> stationForCommandLine(const QString& text);

// `velmora now [STATION]`: prints the display text of the song on air, looked
// up the way the menu's preview looks it up (the now-playing service of a
// station that has one, otherwise its title stream). The station defaults to
// the remembered one. Exit status: 0 with a song, 1 with none known (nothing
// on standard output), 2 for an unknown station or misuse (one line on
// standard error). Needs a running QCoreApplication.
int runNowCommand(const QStringList& arguments);

} // namespace velmora
