// SPDX-License-Identifier: GPL-3.0-or-later
// The command line when the Velmora it starts cannot run (no X display): it
// says so at once, with the program's own reason, whether it started the
// program itself or the session bus did (activation).
#include "intents/Commands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A bus of the test's own: nothing runs on it; with `activates`, it starts the
// built velmora for its name, in the bus's own environment (no X display).
class PrivateBus {
public:
    // Writes a configuration, starts dbus-daemon on it and takes the address from the first line
    // the daemon prints. If a step fails, the address stays empty, which the test checks before it
    // goes on.
    PrivateBus(bool activates, const QString& runtimeDir)
    {
        QString services;
        if (activates) {
            // The service file ties the bus name to the built program, so a call to that name
            // makes the daemon launch it.
            QDir().mkpath(m_dir.filePath(QStringLiteral("services")));
            QFile service(m_dir.filePath(QStringLiteral("services/app.velmora.Velmora.service")));
            if (service.open(QIODevice::WriteOnly))
                service.write("[D-BUS Service]\nName=app.velmora.Velmora\nExec=" + test::builtExecutable("velmora").toUtf8()
                              + "\n");
            // Without activation this stays empty, and %2 in the configuration below expands to
            // nothing.
            services = QStringLiteral("<servicedir>%1</servicedir>").arg(m_dir.filePath(QStringLiteral("services")));
        }
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        // The socket is created inside the temporary directory. Both values go in with a single
        // arg call, so a percent sign in the path is not taken for a placeholder.
        file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir=%1</listen>%2"
                                  "<auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                  "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path(), services)
                       .toUtf8());
        // Flushes the text to disk before the daemon reads it.
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A program started by the bus inherits this environment. Without the removal, a run on a
        // desktop would find a working display and the start would not fail.
        env.remove(QStringLiteral("DISPLAY"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        m_process.setProcessEnvironment(env);
        // With --nofork the daemon remains this object's direct child, so the destructor can end
        // it; --print-address=1 sends the address to standard output.
        m_process.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // Waits for a complete line, so a half-written address is never taken.
        if (m_process.waitForStarted() && test::waitUntil([&] { return m_process.canReadLine(); }, 10000))
            m_address = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // The daemon gets up to five seconds to exit before the process object and then the
        // directory with its socket are destroyed.
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
};

TEST(StartFailure, TheCommandSaysAtOnceWhyVelmoraCouldNotStart)
{
    struct Case {
        const char* name;
        // True when the bus launches the program; false when the command has to do it.
        bool activation;
        const char* display; // null: DISPLAY unset
        // Text that the single error line must contain, in UTF-8 because of the curly quotes
        // around ":97".
        const char* reason;
    };
    const Case cases[] = {
        {"started by the command, no DISPLAY", false, nullptr, "no X display (DISPLAY is not set)"},
        {"started by the command, no X server there", false, ":97", "cannot open the X display “:97”"},
        {"started by the bus, no DISPLAY", true, nullptr, "no X display (DISPLAY is not set)"},
    };
    for (const Case& c : cases) {
        QTemporaryDir runtime;
        // Each case gets a fresh bus and runtime directory, so nothing carries over from the one
        // before. The directory is declared first and therefore outlives the bus that uses it.
        PrivateBus bus(c.activation, runtime.path());
        ASSERT_FALSE(bus.address().isEmpty()) << c.name;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // The same directory the bus received, so the command and a program launched by the bus
        // share one runtime directory.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (c.display)
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
        else
            env.remove(QStringLiteral("DISPLAY"));
        // One command that acts and one that only lists. With three cases this makes six runs.
        for (const QStringList& args : {QStringList{QStringLiteral("play"), QStringLiteral("jazz")},
                                        QStringList{QStringLiteral("stations")}}) {
            const std::string label = std::string(c.name) + ": " + args.join(u' ').toStdString();
            QElapsedTimer timer;
            timer.start();
            // The limit of 2000 is what "at once" means here: a command that sits waiting for a
            // reply ends as not finished, and the message tells how long it took.
            const test::CommandRun run = test::runCommand(test::builtExecutable("velmora"), args, env, 2000);
            ASSERT_TRUE(run.finished) << label << ": still waiting after " << timer.elapsed() << " ms";
            EXPECT_EQ(run.exitCode, 1) << label;
            // Exactly one line: a second message, for instance about the failed bus call, would
            // fail the test as surely as silence.
            ASSERT_EQ(run.errLines().size(), 1) << label << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.reason))) << label << ": " << run.err.toStdString();
            // Errors must stay off standard output, where a script would read results.
            EXPECT_TRUE(run.out.isEmpty()) << label;
        }
    }
}

} // namespace
