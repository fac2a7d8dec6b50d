// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real application started by a test: its preferences pointed at the test
// broadcaster, then its start awaited by its MPRIS player on the test's bus.
#include "DBusClients.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

namespace velmora::test {

// `configHome`/velmora/preferences.json with every stream and the now-playing
// service at `base`, the fake sink, `station` remembered, and `extra` on top.
inline ::testing::AssertionResult writeVelmoraPreferences(const QString& configHome, const QString& base,
                                                          const QString& station, const QJsonObject& extra = {})
{
    QJsonObject preferences{{"slovakStreamBase", base},
                            {"czechStreamBase", base},
                            {"nowPlayingServiceBase", base},
                            {"audioSink", "fakesink sync=true"},
                            {"lastStation", station}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        preferences.insert(it.key(), it.value());
    QDir().mkpath(configHome + QStringLiteral("/velmora"));
    QFile file(configHome + QStringLiteral("/velmora/preferences.json"));
    if (!file.open(QIODevice::WriteOnly))
        return ::testing::AssertionFailure() << "cannot write the preferences";
    const QByteArray bytes = QJsonDocument(preferences).toJson();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return ::testing::AssertionFailure() << "cannot write the preferences";
    return ::testing::AssertionSuccess();
}

// Starts `binary` in `env` (its output merged into one channel) and waits
// until its MPRIS player is on the bus.
inline ::testing::AssertionResult startVelmora(QProcess& app, const QProcessEnvironment& env,
                                               const QString& binary = QStringLiteral(VELMORA_BINARY_DIR "/velmora"))
{
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(binary, {});
    if (!app.waitForStarted(5000))
        return ::testing::AssertionFailure() << "velmora did not start";
    if (!waitUntil(
            [] { return runClient(QStringLiteral("playerctl"), {QStringLiteral("--list-all")}).out.contains(u"velmora"); },
            15000))
        return ::testing::AssertionFailure() << "no MPRIS player: " << app.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace velmora::test
