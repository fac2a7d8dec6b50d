// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A sound server of the caller's own in a folder of its own, with null sinks,
// the first of them the default: PulseAudio, or PipeWire as a desktop runs it
// (the server, WirePlumber and pipewire-pulse). While it lives, clients of
// this process find it through PULSE_SERVER (the engine's default output
// reaches PipeWire through pipewire-pulse, as on a desktop).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velmora::test {

class SoundServer {
public:
    enum class Kind { pulseAudio, pipeWire };

    // Started and ready (`running`), or not (`log` says why).
    static std::unique_ptr<SoundServer> start(Kind kind, const QStringList& sinks);
    virtual ~SoundServer();

    bool running = false;

    QByteArray pactl(const QStringList& args);
    // Each sink input's properties, "sink" its sink's name, "corked" (yes,
    // no), "sample spec" ("s16le 2ch 44100Hz") and "channel map" as pactl
    // writes them.
    QList<QMap<QString, QString>> sinkInputs();
    // The sink our one stream plays into; empty while there is none.
    QString sinkOfTheStream();
    QString defaultSink();
    // The loudest sample heard on a sink's monitor: listened to until one is
    // louder than `threshold`, or for `timeoutMs` at most (a silence check
    // listens that long).
    int peakHeard(const QString& sinkName, int threshold, int timeoutMs);
    // Removes a sink (the module that made it).
    bool removeSink(const QString& sinkName);
    // Ends the server at once, as a crash would.
    void kill();
    // What the server's processes wrote.
    QString log();

protected:
    QProcess* launch(const QString& program, const QStringList& args, const QProcessEnvironment& environment);
    // Once the server answers on `socket`: the sinks, the first the default.
    void becomeReady(const QString& socket, const QStringList& sinks);
    QProcessEnvironment baseEnvironment();
    QString logPath() const;

    QTemporaryDir dir;

private:
    const bool m_hadPulseServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    const QByteArray m_previousPulseServer = qgetenv("PULSE_SERVER");
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_pulseServer;
    QMap<QString, QString> m_sinkModules;
};

} // namespace velmora::test
