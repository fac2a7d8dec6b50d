// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/EventLoop.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace velmora::test {

// One run of a built executable (velmora, velmora-control), waited for with
// the event loop running so that this process can answer it over D-Bus.
struct CommandRun {
    // Stays -1 when the program could not be started, was killed after the timeout, or crashed.
    // finished tells a crash (true) from the other two (false).
    int exitCode = -1;
    QString out;
    QString err;
    bool finished = false;

    // Blank lines are dropped, so the final newline adds no entry, and line counts in tests leave
    // blank lines out.
    QStringList outLines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList errLines() const { return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline QString builtExecutable(const char* name) { return QStringLiteral(VELMORA_BINARY_DIR "/") + QLatin1String(name); }

inline CommandRun runCommand(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                             int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    CommandRun run;
    // Returns the defaults, with both texts empty.
    if (!process.waitForStarted(10000))
        return run;
    // Blocking in waitForFinished would leave the child's calls to this process unanswered.
    run.finished = waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    // Killed and reaped before the pipes are read, so what the program wrote up to then still
    // reaches the failure message.
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline CommandRun velmora(const QStringList& args,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runCommand(builtExecutable("velmora"), args, env);
}

} // namespace velmora::test
