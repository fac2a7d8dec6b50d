// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/StationMenuItem.h"

namespace velmora {

// Passes title, action and key equivalent to MenuItem and keeps its own copy of the station for
// commands.
StationMenuItem::StationMenuItem(const Station& station, Action action, const QString& keyEquivalent)
    : MenuItem(station.name, std::move(action), keyEquivalent), m_station(station)
{
    setOnStateImage(QStringLiteral("speaker.wave.2.fill"));
}

} // namespace velmora
