// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manager/StationManager.h"
#include "menubar/Menubar.h"
#include "menubar/StationSelectDelegateProtocol.h"
#include "notifications/SongNotifier.h"
#include "shortcuts/HotKeyCenter.h"
#include "shortcuts/ShortcutsWindowController.h"
#include "stations/Station.h"

#include <QObject>

#include <memory>
#include <optional>

namespace velmora {

// The application's one delegate: creates every long-lived component, joins
// their callbacks, and answers the menu's commands. It owns no logic of its
// own; each callback forwards to the component that does the work. Lives
// until the program ends.
class AppDelegate final : public QObject, public StationSelectDelegateProtocol {
    Q_OBJECT
public:
    // Puts the status item with its whole menu up and creates the station
    // manager (which picks up the remembered station); nothing is wired yet.
    AppDelegate();
    ~AppDelegate() override;

    // Wires the callbacks and runs the start-up steps, once, after construction.
    void applicationDidFinishLaunching();

    // StationSelectDelegateProtocol
    void selectStation(const Station& station) override;
    void toggleCurrentStation() override;
    void applyQualityChange() override;
    void showShortcuts() override;
    void setSongNotifications(bool wanted, std::function<void(bool)> done) override;
    bool runsAfterLogin() const override;
    void toggleRunAfterLogin() override;

    Menubar& menubar() const { return *m_menubar; }
    StationManager& stationManager() const { return *m_stationManager; }
    SongNotifier& songNotifier() const { return *m_songNotifier; }
    HotKeyCenter& hotKeys() const { return *m_hotKeys; }
    // Absent until the Keyboard Shortcuts window is first shown.
    ShortcutsWindowController* shortcutsWindow() const { return m_shortcutsWindow.get(); }
    const std::optional<Station>& playingStation() const { return m_playingStation; }

private:
    void songRowChanged(const Label& label);
    void newTrack(const Song& song);
    void playingStationChanged(const std::optional<Station>& station);
    void hotKeyPressed(HotKeyAction action);
    void hotKeysChanged();
    void menuOpenChanged(bool isOpen);
    // A hot key pressed while the menu is open, where the desktop delivers it
    // to the program and not to the menu.
    void menuKeyEquivalentPressed(HotKeyAction action);

    // In construction order; destroyed in reverse.
    std::unique_ptr<Menubar> m_menubar;
    std::unique_ptr<StationManager> m_stationManager;
    std::unique_ptr<SongNotifier> m_songNotifier;
    std::unique_ptr<HotKeyCenter> m_hotKeys;
    std::unique_ptr<ShortcutsWindowController> m_shortcutsWindow;
    std::optional<Station> m_playingStation;
};

// The program entry of the tray application: the Qt application (on X11 or
// XWayland), one instance per user session, the delegate's construction and
// launch, then the event loop. Returns the exit status.
int applicationMain(int argc, char** argv);

} // namespace velmora
