// SPDX-License-Identifier: GPL-3.0-or-later
#include "menubar/Menubar.h"

#include "platform/Pasteboard.h"
#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/Strings.h"
#include "platform/Workspace.h"
#include "shortcuts/ShortcutsWindowController.h"
#include "trackinfo/SongSearch.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velmora {

using platform::Menu;
using platform::MenuItem;
using platform::Strings;

namespace {

// Builds the status item's menu, keeps its rows in step with the song and the playing station, and
// turns clicks into calls on the delegate or the platform. The constructor creates the fixed rows,
// then the menu, which takes ownership of them while raw pointers stay behind for later updates.
// setSongRow and setPlayingStation store a value and then refresh the rows that depend on it.
// Commands that concern playback go out through delegate() and come back as new pushed values;
// ticks that can change elsewhere are read again in menuWillOpen.
struct QualityRow {
    StreamQuality quality;
    const char* titleKey;
    const char* symbol;
};

constexpr QualityRow qualityRows[] = {
    //: Normal quality
    //% "Normal quality"
    {StreamQuality::normal, QT_TRID_NOOP("quality.normal"), "dial.low"},
    //: High quality
    //% "High quality"
    {StreamQuality::high, QT_TRID_NOOP("quality.high"), "dial.high"},
};

// The same string as SongNotifier::preferenceKey, which writes the value; if the two differ, the
// row's tick no longer follows the real setting.
const char* const notifySongsKey = "notifySongs";

// The song row before anything played, also its first title.
QString playRadioText()
{
    //: Play radio to see track ID
    //% "Play the radio to see the song"
    return qtTrId("start.radio.to.see.track");
}

// The Settings row and the title of the submenu it opens.
QString settingsText()
{
    //: Settings
    //% "Settings"
    return qtTrId("settings");
}

} // namespace

// Wraps a member function as a menu action. The QPointer turns the action into a no-op once the
// Menubar is gone, even if a row still holds it.
MenuItem::Action Menubar::action(const char* name, Command command)
{
    QPointer<Menubar> self(this);
    return {QString::fromLatin1(name), [self, command](MenuItem&) {
                if (self)
                    (self->*command)();
            }};
}

// This overload hands the clicked row to the command, so that many rows can share one command and
// differ only in the data they carry, such as the station or the quality.
MenuItem::Action Menubar::action(const char* name, SenderCommand command)
{
    QPointer<Menubar> self(this);
    return {QString::fromLatin1(name), [self, command](MenuItem& sender) {
                if (self)
                    (self->*command)(sender);
            }};
}

// The order matters: the fixed rows must exist before buildMenu moves them into the menu, and the
// item becomes visible only after its image, menu and tooltip are set.
Menubar::Menubar()
{
    m_statusItem = platform::StatusBar::shared().statusItem();

    auto make = [this](const QString& title, const char* name, Command command) {
        return std::make_unique<MenuItem>(title, action(name, command), QString());
    };
    m_ownSongItem = make(playRadioText(), "doCopySongToClipboard", &Menubar::doCopySongToClipboard);
    //: Search song on Spotify
    //% "Search song on Spotify"
    m_ownSpotifyItem = make(qtTrId("search.spotify"), "doSearchSpotify", &Menubar::doSearchSpotify);
    //: Stop playback
    //% "Stop"
    m_ownStopItem = make(qtTrId("stop"), "doToggle", &Menubar::doToggle);
    m_ownCloseItem = make(QString(), "doClose", &Menubar::doClose);
    //: Run after login
    //% "Run after login"
    m_ownRunAfterLoginItem = make(qtTrId("run.after.login"), "toggleRunAfterLogin",
                                  &Menubar::toggleRunAfterLogin);
    //: Notify about new songs
    //% "Notify about new songs"
    m_ownNotifySongsItem = make(qtTrId("notify.songs"), "toggleSongNotifications",
                                &Menubar::toggleSongNotifications);
    // Taken before buildMenu empties the owning pointers. The rows keep their addresses when
    // ownership moves, so these stay valid as long as the menu keeps the rows.
    m_songItem = m_ownSongItem.get();
    m_spotifyItem = m_ownSpotifyItem.get();
    m_stopItem = m_ownStopItem.get();
    m_closeItem = m_ownCloseItem.get();
    m_runAfterLoginItem = m_ownRunAfterLoginItem.get();
    m_notifySongsItem = m_ownNotifySongsItem.get();

    const QIcon image = platform::applicationImage(statusImageName);
    if (!image.isNull())
        m_statusItem->setImageAccessibilityDescription(QStringLiteral("Velmora"));
    m_statusItem->setImage(image);

    m_menu = buildMenu();
    m_statusItem->setMenu(m_menu.get());
    updateStatusButton();
    m_statusItem->setVisible(true);
}

// Detaches the menu first, because m_menu is declared after m_statusItem and is therefore
// destroyed before it; the status item would otherwise still point to a deleted menu.
Menubar::~Menubar()
{
    m_statusItem->setMenu(nullptr);
}

StationSelectDelegateProtocol* Menubar::delegate() const
{
    // A delegate that is a QObject counts as absent once it is gone.
    if (!m_delegate || (m_delegateIsObject && !m_delegateObject))
        return nullptr;
    return m_delegate;
}

void Menubar::setDelegate(StationSelectDelegateProtocol* delegate)
{
    m_delegate = delegate;
    // The cast finds the QObject side of the delegate, if it has one, so that its destruction can
    // be noticed. Any other delegate has to outlive this object or be replaced with
    // setDelegate(nullptr). Passing null leaves the flag false, and delegate() returns null.
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

// Runs once, from the constructor: it moves the fixed rows out of their owning pointers, so a
// second call would add null rows.
std::unique_ptr<Menu> Menubar::buildMenu()
{
    auto menu = std::make_unique<Menu>(QStringLiteral("Velmora"));
    // The rows' enabled state is set by hand here and in updateSongItem, so the menu must not work
    // it out itself.
    menu->setAutoenablesItems(false);
    QPointer<Menubar> self(this);
    menu->onWillOpen = [self] {
        if (self)
            self->menuWillOpen();
    };
    menu->onDidClose = [self] {
        if (self)
            self->menuDidClose();
    };

    //: Song row tooltip
    //% "Click to copy the song"
    const QString songToolTip = qtTrId("song.tooltip");
    //: Station row tooltip
    //% "Click to play, click again to stop"
    const QString stationToolTip = qtTrId("station.tooltip");

    m_songItem->setImage(QStringLiteral("music.note"));
    // Stays disabled until updateSongItem receives a song, since there is nothing to copy before
    // that.
    m_songItem->setEnabled(false);
    m_songItem->setToolTip(songToolTip);
    menu->addItem(std::move(m_ownSongItem));

    m_spotifyItem->setImage(QStringLiteral("magnifyingglass"));
    m_spotifyItem->setKeyEquivalentModifierMask(modifier::option);
    // The search row is the Option alternate of the song row and is added directly after it; keep
    // the two together. The copy-link rows below pair with their play rows in the same way.
    m_spotifyItem->setAlternate(true);
    m_spotifyItem->setEnabled(false);
    menu->addItem(std::move(m_ownSpotifyItem));

    m_stopItem->setImage(QStringLiteral("stop.fill"));
    m_stopItem->setHidden(true);
    menu->addItem(std::move(m_ownStopItem));

    m_closeItem->setHidden(true);
    menu->addItem(std::move(m_ownCloseItem));

    for (const StationGroup& group : stationGroups()) {
        menu->addItem(MenuItem::separator());
        menu->addItem(MenuItem::sectionHeader(group.title));
        for (const Station& station : group.stations) {
            auto play = std::make_unique<StationMenuItem>(station, action("doPlay:", &Menubar::doPlay), QString());
            play->setState(false);
            play->setToolTip(stationToolTip);
            // Only the play row is listed. The copy-link row is a StationMenuItem too, but it must
            // not receive the playing mark or the badge. The list does not own the rows; the menu
            // does.
            m_stationItems.append(play.get());
            menu->addItem(std::move(play));

            auto copy = std::make_unique<StationMenuItem>(station, action("doCopyStreamLink:", &Menubar::doCopyStreamLink),
                                                          QString());
            //: Copy stream link
            //% "Copy stream link"
            copy->setSubtitle(qtTrId("copy.stream.link"));
            copy->setImage(QStringLiteral("link"));
            copy->setKeyEquivalentModifierMask(modifier::option);
            copy->setAlternate(true);
            menu->addItem(std::move(copy));
        }
    }

    menu->addItem(MenuItem::separator());

    auto settings = std::make_unique<MenuItem>(settingsText(), MenuItem::Action{}, QString());
    settings->setImage(QStringLiteral("gearshape"));
    settings->setSubmenu(buildSettingsMenu());
    menu->addItem(std::move(settings));

    //: Press Option for more actions
    //% "Hold Alt for more actions"
    auto hint = std::make_unique<MenuItem>(qtTrId("more.actions.hint"), MenuItem::Action{}, QString());
    hint->setEnabled(false);
    menu->addItem(std::move(hint));

    //: Quit plz
    //% "Quit"
    auto quit = std::make_unique<MenuItem>(qtTrId("quit"), action("doQuit", &Menubar::doQuit), QString());
    quit->setImage(QStringLiteral("power"));
    menu->addItem(std::move(quit));

    return menu;
}

// Called by buildMenu, also just once, because it moves the notification and login rows into the
// submenu. Their ticks are left to menuWillOpen, while the quality ticks are set here and later
// changed by doSelectQuality.
std::unique_ptr<Menu> Menubar::buildSettingsMenu()
{
    auto menu = std::make_unique<Menu>(settingsText());
    menu->setAutoenablesItems(false);

    //: Stream quality
    //% "Stream quality"
    menu->addItem(MenuItem::sectionHeader(qtTrId("quality")));
    const StreamQuality stored = storedQuality();
    for (const QualityRow& row : qualityRows) {
        auto item = std::make_unique<MenuItem>(Strings::text(row.titleKey),
                                               action("doSelectQuality:", &Menubar::doSelectQuality), QString());
        item->setImage(QString::fromLatin1(row.symbol));
        // The raw string travels with the row, and doSelectQuality reads it back to learn which
        // quality was clicked.
        item->setRepresentedObject(rawValue(row.quality));
        item->setState(stored == row.quality);
        menu->addItem(std::move(item));
    }
    menu->addItem(MenuItem::separator());

    m_notifySongsItem->setImage(QStringLiteral("bell"));
    menu->addItem(std::move(m_ownNotifySongsItem));
    m_runAfterLoginItem->setImage(QStringLiteral("person.crop.circle"));
    menu->addItem(std::move(m_ownRunAfterLoginItem));

    auto shortcuts = std::make_unique<MenuItem>(ShortcutsWindowController::title() + QChar(0x2026),
                                                action("doShowShortcuts", &Menubar::doShowShortcuts), QString());
    shortcuts->setImage(QStringLiteral("keyboard"));
    menu->addItem(std::move(shortcuts));

    menu->addItem(MenuItem::separator());

    //: "Developed by" followed by the developer's web domain
    //% "Developed by velmora.app"
    auto website = std::make_unique<MenuItem>(qtTrId("developed.by"),
                                              action("doOpenWebsite", &Menubar::doOpenWebsite), QString());
    website->setImage(QStringLiteral("globe"));
    menu->addItem(std::move(website));
    return menu;
}

// The status button is refreshed as well, because its tooltip contains the song.
void Menubar::setSongRow(const Label& label)
{
    m_songRow = label;
    updateSongItem();
    updateStatusButton();
}

// The member is stored first, since each update below reads it rather than the argument. An empty
// value clears the station marks, hides the stop row and dims the status item.
void Menubar::setPlayingStation(const std::optional<Station>& station)
{
    m_playingStation = station;
    updateSongItem();
    updateStationItems();
    m_stopItem->setHidden(!m_playingStation.has_value());
    updateStatusButton();
}

// Without a playing station the tooltip is just the application's name, even if the song row still
// holds a song. With station "Jazz" playing a song, it has two lines: "Jazz", then the song's
// display text.
void Menubar::updateStatusButton()
{
    if (!m_statusItem->hasButton())
        return;
    m_statusItem->setAppearsDisabled(!m_playingStation.has_value());
    if (!m_playingStation) {
        m_statusItem->setToolTip(QStringLiteral("Velmora"));
        return;
    }
    QString toolTip = m_playingStation->name;
    if (m_songRow.kind() == Label::Kind::song)
        toolTip += QLatin1Char('\n') + m_songRow.song()->displayText();
    m_statusItem->setToolTip(toolTip);
}

// Only a song enables the copy and search rows. The other kinds also clear the subtitle, or the
// previous artist would remain under the new title.
void Menubar::updateSongItem()
{
    switch (m_songRow.kind()) {
    case Label::Kind::playRadio:
    case Label::Kind::loading:
    case Label::Kind::notAvailable: {
        if (m_songRow.kind() == Label::Kind::playRadio) {
            m_songItem->setTitle(playRadioText());
        } else if (m_songRow.kind() == Label::Kind::loading) {
            //: Station started, waiting for its audio
            //% "Loading…"
            m_songItem->setTitle(qtTrId("loading"));
        } else {
            m_songItem->setTitle(playlistNotAvailableText());
        }
        m_songItem->setSubtitle(QString());
        m_songItem->setEnabled(false);
        m_spotifyItem->setEnabled(false);
        return;
    }
    case Label::Kind::song: {
        // song() is dereferenced only in this case, where the label's kind says that it holds a
        // song.
        const Song& song = *m_songRow.song();
        QString title = song.title;
        // A title "Blue" with version "Live" becomes "Blue (Live)"; without a version it stays
        // "Blue". The artist goes into the subtitle, so it is not repeated here.
        if (song.version)
            title += QStringLiteral(" (") + *song.version + QLatin1Char(')');
        m_songItem->setTitle(title);
        m_songItem->setSubtitle(song.artist);
        m_songItem->setEnabled(true);
        m_spotifyItem->setEnabled(true);
        return;
    }
    }
}

void Menubar::updateStationItems()
{
    // The quality is read on each call, which is why doSelectQuality calls this method after
    // storing a new one.
    const std::optional<QString> badge =
        storedQuality() == StreamQuality::high ? std::optional<QString>(QStringLiteral("HQ")) : std::nullopt;
    // Goes through the whole list without stopping at a match: the previous station's row has to
    // lose its mark, and each row equal to the playing station gets one.
    for (StationMenuItem* item : m_stationItems) {
        if (m_playingStation && item->station() == *m_playingStation) {
            item->setState(true);
            if (badge)
                item->setBadge(badge);
            else
                item->setBadge(std::nullopt);
        } else {
            item->setState(false);
            item->setBadge(std::nullopt);
        }
    }
}

// --- commands ---------------------------------------------------------------

void Menubar::doCopySongToClipboard()
{
    // Checked before the pasteboard is cleared, so a call without a song leaves the user's
    // clipboard as it was.
    if (m_songRow.kind() != Label::Kind::song)
        return;
    auto& pasteboard = platform::Pasteboard::shared();
    pasteboard.clearContents();
    pasteboard.setString(m_songRow.song()->displayText());
}

void Menubar::doSearchSpotify()
{
    searchSpotify(m_songRow);
}

void Menubar::doToggle()
{
    if (StationSelectDelegateProtocol* d = delegate())
        d->toggleCurrentStation();
}

void Menubar::doClose()
{
    // Choosing the row has closed the menu; that is all it is for.
}

// Shared by all play rows; the station comes from the sender. A sender that is no station row is
// ignored, and without a delegate the click does nothing.
void Menubar::doPlay(MenuItem& sender)
{
    auto* row = dynamic_cast<StationMenuItem*>(&sender);
    if (!row)
        return;
    if (StationSelectDelegateProtocol* d = delegate())
        d->selectStation(row->station());
}

void Menubar::doCopyStreamLink(MenuItem& sender)
{
    auto* row = dynamic_cast<StationMenuItem*>(&sender);
    if (!row)
        return;
    auto& pasteboard = platform::Pasteboard::shared();
    pasteboard.clearContents();
    // The quality is looked up at the click, so the link matches the current setting and not the
    // one in force when the menu was built.
    const QUrl url = streamUrlForQuality(row->station(), storedQuality());
    pasteboard.setString(url.toString(QUrl::FullyEncoded));
}

// Stores the clicked quality, moves the tick, refreshes the badge and only then tells the
// delegate, which can therefore rely on the new value being stored.
void Menubar::doSelectQuality(MenuItem& sender)
{
    const QVariant& represented = sender.representedObject();
    if (!represented.isValid() || represented.typeId() != QMetaType::QString)
        return;
    const QString raw = represented.toString();
    std::optional<StreamQuality> quality;
    // Matching against the known qualities keeps an unknown string out of the preferences; quality
    // then stays empty and the method returns below.
    for (StreamQuality q : allStreamQualities)
        if (rawValue(q) == raw)
            quality = q;
    // Choosing the quality already in use ends here, so the delegate is not asked to apply a
    // change that did not happen.
    if (!quality || *quality == storedQuality())
        return;
    platform::Preferences::shared().setString(QStringLiteral("streamQuality"), raw);
    if (Menu* menu = sender.menu()) {
        // The quality rows are recognised by their shared action name, which leaves the submenu's
        // other rows alone. Going from normal to high, the normal row gets false and the clicked
        // high row true.
        for (const auto& item : menu->items())
            if (item->hasAction() && item->action().name == sender.action().name)
                item->setState(item.get() == &sender);
    }
    updateStationItems();
    if (StationSelectDelegateProtocol* d = delegate())
        d->applyQualityChange();
}

// Asks for the opposite of the stored setting and shows whatever state results. With nothing
// stored, the setting counts as off, so the first click asks for on.
void Menubar::toggleSongNotifications()
{
    const bool wanted = !platform::Preferences::shared().boolean(QLatin1String(notifySongsKey)).value_or(false);
    // Both the queued call and the delegate's answer can arrive after this object is gone, so each
    // checks the pointer before touching a row.
    QPointer<Menubar> self(this);
    // The switch may wait for the desktop's answer; the menu closes meanwhile.
    QMetaObject::invokeMethod(
        this,
        [self, wanted] {
            if (!self)
                return;
            // Looked up when the queued call runs, not at the click, because the delegate may have
            // gone in between.
            StationSelectDelegateProtocol* d = self->delegate();
            if (!d) {
                self->m_notifySongsItem->setState(false);
                return;
            }
            d->setSongNotifications(wanted, [self](bool inForce) {
                // The tick follows the answer, not the wish: if on was wanted but refused, inForce
                // is false and the row shows off.
                if (self)
                    self->m_notifySongsItem->setState(inForce);
            });
        },
        Qt::QueuedConnection);
}

// The tick is not changed here; menuWillOpen asks the delegate for the actual state at the next
// opening.
void Menubar::toggleRunAfterLogin()
{
    if (StationSelectDelegateProtocol* d = delegate())
        d->toggleRunAfterLogin();
}

void Menubar::doShowShortcuts()
{
    if (StationSelectDelegateProtocol* d = delegate())
        d->showShortcuts();
}

void Menubar::doOpenWebsite()
{
    platform::Workspace::shared().openUrl(settings::websiteUrl());
}

void Menubar::doQuit()
{
    QCoreApplication::quit();
}

// --- menu delegate ----------------------------------------------------------

void Menubar::menuWillOpen()
{
    // An empty std::function throws when called, so the callback stays optional through this
    // check.
    if (onMenuOpenChange)
        onMenuOpenChange(true);
    // Read again at each opening, since both settings can change while the menu is closed. Without
    // a delegate the login row shows off.
    const StationSelectDelegateProtocol* d = delegate();
    m_runAfterLoginItem->setState(d && d->runsAfterLogin());
    m_notifySongsItem->setState(
        platform::Preferences::shared().boolean(QLatin1String(notifySongsKey)).value_or(false));
}

void Menubar::menuDidClose()
{
    if (onMenuOpenChange)
        onMenuOpenChange(false);
}

} // namespace velmora
