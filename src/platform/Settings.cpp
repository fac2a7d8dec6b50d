// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Settings.h"

#include "platform/Log.h"
#include "platform/Preferences.h"

#include <QSet>

namespace velmora::settings {
namespace {

// Resolves each setting on every call: the stored preference if usable, else the built-in default,
// so a changed preference takes effect at the next read. Addresses pass through a validity check
// that depends on their form, while plain texts are returned as stored.
enum class Form { Base, Page };

bool isValid(const QUrl& url, Form form)
{
    const QString scheme = url.scheme();
    const bool web = url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        && !url.host().isEmpty() && url.userInfo().isEmpty();
    if (form == Form::Page)
        return web;
    return web && !url.hasQuery() && !url.hasFragment()
        && (url.path().isEmpty() || url.path() == QLatin1String("/"));
}

QUrl baseSetting(const QString& key, const char* fallback, Form form = Form::Base)
{
    const QUrl builtIn(QString::fromLatin1(fallback));
    const auto text = platform::Preferences::shared().string(key);
    if (!text)
        return builtIn;
    const QUrl url(*text, QUrl::StrictMode);
    if (isValid(url, form))
        return url;
    // One line per bad value, not one per read.
    static QSet<QString> reported;
    // The value is part of the tag, so a second, different bad value for the same key is logged
    // too. The set is unlocked and relies on main-thread use.
    const QString tag = key + QLatin1Char('=') + *text;
    if (!reported.contains(tag)) {
        reported.insert(tag);
        qCWarning(lcVelmora).noquote() << "Setting" << key << "=" << *text
                                       << "is not a base address; using" << builtIn.toString();
    }
    return builtIn;
}

QString textSetting(const QString& key, const char* fallback)
{
    // Only an absent or non-string preference yields the fallback; a stored empty string is
    // returned as it is.
    return platform::Preferences::shared().string(key).value_or(QString::fromUtf8(fallback));
}

} // namespace

QUrl slovakStreamBase() { return baseSetting(QStringLiteral("slovakStreamBase"), "https://live.slovakradio.sk:8001"); }
QUrl czechStreamBase() { return baseSetting(QStringLiteral("czechStreamBase"), "https://rozhlas.stream"); }
QUrl nowPlayingServiceBase() { return baseSetting(QStringLiteral("nowPlayingServiceBase"), "https://api.rozhlas.cz"); }
QUrl spotifyWebBase() { return baseSetting(QStringLiteral("spotifyWebBase"), "https://open.spotify.com"); }
QUrl websiteUrl() { return baseSetting(QStringLiteral("websiteUrl"), "https://velmora.app", Form::Page); }
QString legacyLoginHelperId() { return textSetting(QStringLiteral("legacyLoginHelperId"), "app.velmora.Lofterin"); }
QString audioSink() { return textSetting(QStringLiteral("audioSink"), ""); }

QString baseText(const QUrl& base)
{
    QString text = base.toString(QUrl::FullyEncoded);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace velmora::settings
