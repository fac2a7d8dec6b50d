// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "manager/SongRow.h"
#include "menubar/StationMenuItem.h"
#include "menubar/StationSelectDelegateProtocol.h"
#include "platform/StatusItem.h"
#include "stations/Station.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// The status item and its menu. Built once; afterwards kept up to date from
// the two values the application pushes in (`songRow`, `playingStation`), and
// the target of every menu command.
class Menubar final : public QObject {
    Q_OBJECT
public:
    // The application's status-bar image in the image resources.
    static inline const QString statusImageName = QStringLiteral("StatusBarImage");

    Menubar();
    ~Menubar() override;

    // Held without owning it; absent until the application wires it.
    StationSelectDelegateProtocol* delegate() const;
    void setDelegate(StationSelectDelegateProtocol* delegate);
    // True when the menu is about to open, false when it has closed.
    std::function<void(bool)> onMenuOpenChange;

    platform::StatusItem& statusItem() const { return *m_statusItem; }
    platform::Menu& menu() const { return *m_menu; }
    platform::MenuItem& songItem() const { return *m_songItem; }
    platform::MenuItem& spotifyItem() const { return *m_spotifyItem; }
    platform::MenuItem& stopItem() const { return *m_stopItem; }
    platform::MenuItem& closeItem() const { return *m_closeItem; }
    platform::MenuItem& runAfterLoginItem() const { return *m_runAfterLoginItem; }
    platform::MenuItem& notifySongsItem() const { return *m_notifySongsItem; }
    const QList<StationMenuItem*>& stationItems() const { return m_stationItems; }

    const Label& songRow() const { return m_songRow; }
    void setSongRow(const Label& label);
    const std::optional<Station>& playingStation() const { return m_playingStation; }
    void setPlayingStation(const std::optional<Station>& station);

    // Marks the playing station's row (with "HQ" at high quality).
    void updateStationItems();

    // Commands of the rows.
    void doCopySongToClipboard();
    void doSearchSpotify();
    void doToggle();
    void doClose();
    void doPlay(platform::MenuItem& sender);
    void doCopyStreamLink(platform::MenuItem& sender);
    void doSelectQuality(platform::MenuItem& sender);
    void toggleSongNotifications();
    void toggleRunAfterLogin();
    void doShowShortcuts();
    void doOpenWebsite();
    void doQuit();

    // The menu's delegate.
    void menuWillOpen();
    void menuDidClose();

private:
    using Command = void (Menubar::*)();
    using SenderCommand = void (Menubar::*)(platform::MenuItem&);
    platform::MenuItem::Action action(const char* name, Command command);
    platform::MenuItem::Action action(const char* name, SenderCommand command);

    std::unique_ptr<platform::Menu> buildMenu();
    std::unique_ptr<platform::Menu> buildSettingsMenu();
    void updateStatusButton();
    void updateSongItem();

    QPointer<QObject> m_delegateObject;
    StationSelectDelegateProtocol* m_delegate = nullptr;
    bool m_delegateIsObject = false;
    std::unique_ptr<platform::StatusItem> m_statusItem;
    // The fixed rows until the menu takes them over.
    std::unique_ptr<platform::MenuItem> m_ownSongItem, m_ownSpotifyItem, m_ownStopItem, m_ownCloseItem,
        m_ownRunAfterLoginItem, m_ownNotifySongsItem;
    platform::MenuItem* m_songItem = nullptr;
    platform::MenuItem* m_spotifyItem = nullptr;
    platform::MenuItem* m_stopItem = nullptr;
    platform::MenuItem* m_closeItem = nullptr;
    platform::MenuItem* m_runAfterLoginItem = nullptr;
    platform::MenuItem* m_notifySongsItem = nullptr;
    QList<StationMenuItem*> m_stationItems;
    Label m_songRow = Label::playRadio();
    std::optional<Station> m_playingStation;
    std::unique_ptr<platform::Menu> m_menu;
};

} // namespace velmora
