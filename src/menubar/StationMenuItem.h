// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StatusItem.h"
#include "stations/Station.h"

namespace velmora {

// A menu row that stands for one station. Its title is the station's name and
// its on-state image a speaker instead of a check mark. It can only be made
// from a station.
class StationMenuItem final : public platform::MenuItem {
public:
    StationMenuItem(const Station& station, Action action, const QString& keyEquivalent);

    const Station& station() const { return m_station; }

private:
    Station m_station;
};

} // namespace velmora
