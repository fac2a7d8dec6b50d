// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Real D-Bus clients run against the test's private session bus: playerctl
// (the reference MPRIS client) and dbus-send. Each runs while our own event
// loop keeps serving its calls.
#include "support/EventLoop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace velmora::test {

struct ClientOutput {
    int exitCode = -1; // -1: crashed or timed out
    QString out;
    QString err;
};

inline ClientOutput runClient(const QString& program, const QStringList& args, const QProcessEnvironment& env = {})
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.start(program, args);
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    return {ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(process.readAllStandardError()).trimmed()};
}

inline ClientOutput playerctlRun(const QStringList& args)
{
    return runClient(QStringLiteral("playerctl"), QStringList{QStringLiteral("--player=velmora")} + args);
}

// A playerctl command that must succeed; its output.
inline QString playerctl(const QStringList& args)
{
    const ClientOutput o = playerctlRun(args);
    EXPECT_EQ(o.exitCode, 0) << "playerctl " << args.join(u' ').toStdString() << ": " << o.err.toStdString();
    return o.out;
}

// One metadata value; absent when the record has no such key (playerctl then
// fails). Object paths come quoted.
inline std::optional<QString> metadata(const char* key)
{
    const ClientOutput o = playerctlRun({QStringLiteral("metadata"), QString::fromUtf8(key)});
    if (o.exitCode != 0)
        return std::nullopt;
    QString value = o.out;
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    return value;
}

// "status|title|artist" as playerctl shows them.
inline QString nowPlayingLine()
{
    return playerctlRun({QStringLiteral("metadata"), QStringLiteral("--format"),
                         QStringLiteral("{{status}}|{{title}}|{{artist}}")})
        .out;
}

inline ClientOutput dbusSend(const QStringList& args)
{
    return runClient(QStringLiteral("dbus-send"),
                     QStringList{QStringLiteral("--session"), QStringLiteral("--dest=org.mpris.MediaPlayer2.velmora"),
                                 QStringLiteral("/org/mpris/MediaPlayer2")}
                         + args);
}

// One property as dbus-send prints it ("boolean true", "Velmora", ...).
inline QString mprisProperty(const char* interfaceName, const char* name)
{
    const ClientOutput o = runClient(QStringLiteral("dbus-send"),
                                     {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                                      QStringLiteral("--dest=org.mpris.MediaPlayer2.velmora"),
                                      QStringLiteral("/org/mpris/MediaPlayer2"),
                                      QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                      QStringLiteral("string:") + QString::fromUtf8(interfaceName),
                                      QStringLiteral("string:") + QString::fromUtf8(name)});
    EXPECT_EQ(o.exitCode, 0) << name << ": " << o.err.toStdString();
    QString value = o.out;
    value.remove(QRegularExpression(QStringLiteral("^variant\\s+")));
    return value.simplified();
}

// A method of the player interface called directly, past playerctl's own
// checks of what the player offers; the exit status of dbus-send.
inline int callPlayer(const char* method)
{
    return runClient(QStringLiteral("dbus-send"),
                     {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                      QStringLiteral("--dest=org.mpris.MediaPlayer2.velmora"), QStringLiteral("/org/mpris/MediaPlayer2"),
                      QStringLiteral("org.mpris.MediaPlayer2.Player.") + QString::fromUtf8(method)})
        .exitCode;
}

} // namespace velmora::test
