// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"

#include "app/LaunchAtLogin.h"
#include "intents/VelmoraShortcuts.h"
#include "media/RemoteCommands.h"
#include "platform/Application.h"
#include "platform/Intents.h"
#include "playback/Player.h"

#include <QCoreApplication>
#include <QPointer>

namespace velmora {

AppDelegate::AppDelegate()
{
    // The status item with its whole menu: it is in the tray from now on.
    m_menubar = std::make_unique<Menubar>();
    // The station manager; it picks up the remembered station.
    m_stationManager = std::make_unique<StationManager>();
    // The song notifier.
    m_songNotifier = std::make_unique<SongNotifier>();
    // The hot key center: no callbacks, not suspended, no combos yet.
    m_hotKeys = std::make_unique<HotKeyCenter>();
    // No shortcuts window until it is first shown; no playing station.
    // The station manager as the intents' dependency.
    platform::AppDependencyManager::shared().add<StationManager>(
        [this]() -> StationManager& { return *m_stationManager; });
    // The menu, for the intent that opens it.
    platform::AppDependencyManager::shared().add<Menubar>([this]() -> Menubar& { return *m_menubar; });
}

AppDelegate::~AppDelegate()
{
    // The components outlive none of the callbacks below, but the menu's
    // delegate reference must not outlive us either.
    m_menubar->setDelegate(nullptr);
    m_menubar->onMenuOpenChange = nullptr;
    platform::AppDependencyManager::shared().remove<StationManager>();
    platform::AppDependencyManager::shared().remove<Menubar>();
}

void AppDelegate::applicationDidFinishLaunching()
{
    QPointer<AppDelegate> self(this);
    m_menubar->setDelegate(this);
    m_stationManager->onSongRowChange = [self](const Label& label) {
        if (self)
            self->songRowChanged(label);
    };
    m_stationManager->onNewTrackID = [self](const Song& song) {
        if (self)
            self->newTrack(song);
    };
    m_stationManager->onPlayingStationChange = [self](const std::optional<Station>& station) {
        if (self)
            self->playingStationChanged(station);
    };
    m_hotKeys->onHotKey = [self](HotKeyAction action) {
        if (self)
            self->hotKeyPressed(action);
    };
    m_hotKeys->onChange = [self] {
        if (self)
            self->hotKeysChanged();
    };
    m_hotKeys->onSuspendedHotKey = [self](HotKeyAction action) {
        if (self)
            self->menuKeyEquivalentPressed(action);
    };
    m_menubar->onMenuOpenChange = [self](bool isOpen) {
        if (self)
            self->menuOpenChanged(isOpen);
    };
    // Registers the saved combos and calls onChange, so the menu's hidden
    // rows get their key equivalents here already.
    m_hotKeys->loadAndRegister();
    LaunchAtLogin::migrate();
    installRemoteCommands(m_stationManager->remoteCommandTarget());
    // The phrases that name a station, with every station. The intents
    // object is on the session bus already; requests that came before
    // now are performed once launching is done.
    VelmoraShortcuts::updateAppShortcutParameters();
    // However the program ends (Quit, the session's signals), nothing is left
    // behind: the song's notification closed, the stream torn down, the
    // now-playing record Stopped.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (m_playingStation)
            m_stationManager->stopRadio();
    });
}

// --- callbacks --------------------------------------------------------------

void AppDelegate::songRowChanged(const Label& label) { m_menubar->setSongRow(label); }

void AppDelegate::newTrack(const Song& song) { m_songNotifier->postSongNotification(song, m_playingStation); }

void AppDelegate::playingStationChanged(const std::optional<Station>& station)
{
    m_playingStation = station;
    m_menubar->setPlayingStation(station);
    // No stale song stays on screen once playback has stopped.
    if (!station)
        m_songNotifier->center().removeDeliveredNotifications({SongNotifier::identifier});
}

void AppDelegate::hotKeyPressed(HotKeyAction action)
{
    switch (action) {
    case HotKeyAction::showMenu:
        if (m_menubar->statusItem().hasButton())
            m_menubar->statusItem().performClick();
        return;
    case HotKeyAction::togglePlayback:
        toggleCurrentStation();
        return;
    }
}

void AppDelegate::hotKeysChanged()
{
    auto copy = [this](HotKeyAction action, platform::MenuItem& item) {
        const std::optional<KeyCombo> combo = m_hotKeys->combo(action);
        item.setKeyEquivalent(combo ? combo->characters : QString());
        item.setKeyEquivalentModifierMask(combo ? combo->modifiers : 0);
        // The desktop's own text where it triggers the action by another
        // combo, as the Keyboard Shortcuts window shows it.
        const QString desktop = m_hotKeys->desktopTrigger(action);
        item.setKeyEquivalentDisplay(!combo ? QString() : desktop.isEmpty() ? combo->displayString() : desktop);
    };
    copy(HotKeyAction::togglePlayback, m_menubar->stopItem());
    copy(HotKeyAction::showMenu, m_menubar->closeItem());
}

void AppDelegate::menuKeyEquivalentPressed(HotKeyAction action)
{
    // What the combo does when the open menu has the keyboard: the row it is
    // the key equivalent of, after the menu has closed.
    platform::MenuItem& item =
        action == HotKeyAction::togglePlayback ? m_menubar->stopItem() : m_menubar->closeItem();
    if (!item.isEnabled() || !item.hasAction())
        return;
    m_menubar->menu().cancelTracking();
    item.perform();
}

void AppDelegate::menuOpenChanged(bool isOpen)
{
    // While the menu is open its own key equivalents take the same combos.
    m_hotKeys->setSuspended(isOpen);
    if (isOpen)
        m_stationManager->startPreview();
    else
        m_stationManager->endPreview();
}

// --- the menu's commands ----------------------------------------------------

void AppDelegate::selectStation(const Station& station) { m_stationManager->toggleStation(station); }

void AppDelegate::toggleCurrentStation() { m_stationManager->toggleStation(m_stationManager->currentStation()); }

void AppDelegate::applyQualityChange()
{
    // A station that plays restarts on the newly stored quality.
    if (m_stationManager->player().isPlaying())
        m_stationManager->playStation(m_stationManager->currentStation());
}

void AppDelegate::showShortcuts()
{
    if (!m_shortcutsWindow)
        m_shortcutsWindow = std::make_unique<ShortcutsWindowController>(*m_hotKeys);
    // Activates the application and brings the window to the front.
    m_shortcutsWindow->showWindow();
}

void AppDelegate::setSongNotifications(bool wanted, std::function<void(bool)> done)
{
    m_songNotifier->setSongNotifications(wanted, std::move(done));
}

bool AppDelegate::runsAfterLogin() const { return LaunchAtLogin::isEnabled(); }

void AppDelegate::toggleRunAfterLogin() { LaunchAtLogin::toggle(); }

int applicationMain(int argc, char** argv)
{
    return platform::applicationMain(argc, argv, []() -> std::unique_ptr<QObject> {
        auto delegate = std::make_unique<AppDelegate>();
        delegate->applicationDidFinishLaunching();
        return delegate;
    });
}

} // namespace velmora
