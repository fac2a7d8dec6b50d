// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stations/Station.h"

#include <functional>

namespace velmora {

// What the menu's commands ask of the application. The application delegate
// implements it; the menu holds it without owning it.
class StationSelectDelegateProtocol {
public:
    virtual ~StationSelectDelegateProtocol() = default;

    // A station row: toggles that station.
    virtual void selectStation(const Station& station) = 0;
    // The stop row (and its key equivalent).
    virtual void toggleCurrentStation() = 0;
    // A quality row, after the new quality was stored.
    virtual void applyQualityChange() = 0;
    // The Keyboard Shortcuts row.
    virtual void showShortcuts() = 0;
    // The notifications row. Asynchronous: `done` runs later, on the main
    // thread, with the state in force afterwards.
    virtual void setSongNotifications(bool wanted, std::function<void(bool)> done) = 0;

    // The run-after-login row: the login-item registration lives with the
    // application, so the row reaches it through here too. Without a
    // registration service the row shows off and does nothing.
    virtual bool runsAfterLogin() const { return false; }
    virtual void toggleRunAfterLogin() {}
};

} // namespace velmora
