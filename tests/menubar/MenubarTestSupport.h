// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "menubar/Menubar.h"
#include "platform/Strings.h"
#include "stations/Station.h"
#include "support/FakePreferences.h"
#include "support/FakeStatusItem.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace velmora::test {

// Records what the menu asks of the application.
class RecordingDelegate final : public QObject, public StationSelectDelegateProtocol {
public:
    // `+` binds tighter than `<<`, so prefix and id form one entry: a station with the id "jazz"
    // adds "select:jazz".
    void selectStation(const Station& station) override { calls << QStringLiteral("select:") + station.id; }
    void toggleCurrentStation() override { calls << QStringLiteral("toggle"); }
    void applyQualityChange() override { calls << QStringLiteral("quality"); }
    void showShortcuts() override { calls << QStringLiteral("shortcuts"); }
    void setSongNotifications(bool wanted, std::function<void(bool)> done) override
    {
        calls << QStringLiteral("notify:%1").arg(wanted ? "on" : "off");
        // The callback is kept, not run. A test gives the application's answer by calling it, and
        // a second request replaces the one held.
        pendingNotification = std::move(done);
    }
    // Answers from `loginEnabled`, which the test sets itself; toggleRunAfterLogin() records the
    // call and leaves the flag as it is.
    bool runsAfterLogin() const override { return loginEnabled; }
    void toggleRunAfterLogin() override { calls << QStringLiteral("login"); }

    QStringList calls;
    std::function<void(bool)> pendingNotification;
    bool loginEnabled = false;
};

// The id has to be one stationWithId() finds, since the result is dereferenced unchecked. The
// caller gets a copy.
inline Station station(const QString& id) { return *stationWithId(id); }

inline Song song(const QString& artist, const QString& title, std::optional<QString> version = std::nullopt)
{
    return Song{artist, title, std::move(version)};
}

inline QString text(const char* key) { return platform::Strings::text(key); }

// The rows of a menu as shown with `held` modifiers, one title each.
inline QStringList shownTitles(const platform::Menu& menu, quint64 held)
{
    QStringList titles;
    // Separators become "---", so comparing the list with an expected one also checks where the
    // groups of rows begin and end.
    for (const platform::MenuItem* item : menu.shownItems(held))
        titles << (item->kind() == platform::MenuItem::Kind::separator ? QStringLiteral("---") : item->title());
    return titles;
}

} // namespace velmora::test
