// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NowCommand.h"

#include "platform/Intents.h"
#include "trackinfo/PlaylistManager.h"
#include "trackinfo/Song.h"
#include "trackinfo/StreamTitleReader.h"

#include <QEventLoop>

#include <cstdio>

namespace velmora {

QString foldedForMatching(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        kept.append(c);
    }
    return kept.toCaseFolded();
}

std::optional<Station> stationForCommandLine(const QString& text)
{
    if (auto byId = stationWithId(text))
        return byId;
    if (!platform::isSearchableText(text))
        return std::nullopt; // no station has such a name, and folding it would take long

    const QString wanted = foldedForMatching(text);
    for (const Station& station : allStations()) {
        if (foldedForMatching(station.name) == wanted)
            return station;
    }
    return std::nullopt;
}

namespace {

void printLine(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::optional<Song> lookUp(const Station& station)
{
    QEventLoop loop;
    std::optional<Song> found;
    bool done = false;
    auto finish = [&](std::optional<Song> song) {
        found = std::move(song);
        done = true;
        loop.quit();
    };
    platform::Cancellable lookup;
    if (station.nowPlayingUrl) {
        lookup = fetchNowPlaying(*station.nowPlayingUrl, finish);
    } else if (station.titleStreamUrl) {
        lookup = readStreamTitle(*station.titleStreamUrl, [&](std::optional<QString> text) {
            finish(text ? parseStreamTitle(*text) : std::nullopt);
        });
    } else {
        return std::nullopt;
    }
    if (!done)
        loop.exec();
    return found;
}

} // namespace

int runNowCommand(const QStringList& arguments)
{
    if (arguments.size() > 1) {
        //: velmora now: more than one station was given on the command line
        //% "give at most one station"
        const QString message = qtTrId("now.too.many.arguments");
        printLine(stderr, QStringLiteral("velmora now: ") + message);
        return 2;
    }
    std::optional<Station> station = arguments.isEmpty() ? rememberedStation() : stationForCommandLine(arguments[0]);
    if (!station) {
        //: velmora now: the station given on the command line is not in the catalog; %1 is what the user typed
        //% "no station is called “%1” (give a station id or name, e.g. “vltava” or “Rádio_FM”)"
        const QString message = qtTrId("now.unknown.station").arg(arguments[0]);
        printLine(stderr, QStringLiteral("velmora now: ") + message);
        return 2;
    }
    const std::optional<Song> song = lookUp(*station);
    if (!song)
        return 1;
    printLine(stdout, song->displayText());
    return 0;
}

} // namespace velmora
