// SPDX-License-Identifier: GPL-3.0-or-later
// The real `velmora` program in a desktop session with an X tray host
// (trayer): its icon goes into the tray, a click opens the menu, a second
// start leaves, and Quit from the menu ends it.
#include "support/BusRoundTrip.h"
#include "support/EventLoop.h"
#include "support/XClient.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <optional>

using namespace velmora::test;

namespace {

// Only standard output comes back, and the exit code is ignored. A program that cannot start or
// takes longer than ten seconds gives an empty string, so polling callers read a failure as
// "nothing there yet" and try again.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The exit status is tested before the exit code because the code means nothing after a crash. A
// program that cannot start fails at waitForFinished.
bool runOk(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The program's visible windows, by their absolute geometry.
QList<QRect> velmoraWindows()
{
    QList<QRect> rects;
    // The search prints one window id per line. Skipping empty parts drops the piece after the
    // last newline, so a search without a match gives an empty list and the loop below does not
    // run.
    const QStringList ids = run(QStringLiteral("xdotool"),
                                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--classname"),
                                 QStringLiteral("velmora")})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Positions may be negative, for a window that reaches past the left or top edge, but sizes
    // may not. "Position: 10,768" with "Geometry: 32x32" becomes QRect(10, 768, 32, 32), whose
    // bottom() is 799, since QRect counts the last row inside the rectangle.
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    static const QRegularExpression geometry(QStringLiteral("Geometry: (\\d+)x(\\d+)"));
    for (const QString& id : ids) {
        // A window may close between the search and this query. Its output then matches neither
        // pattern, and the window is left out instead of being listed with a made-up size.
        const QString info = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
        const auto p = position.match(info);
        const auto g = geometry.match(info);
        if (p.hasMatch() && g.hasMatch())
            rects << QRect(p.captured(1).toInt(), p.captured(2).toInt(), g.captured(1).toInt(), g.captured(2).toInt());
    }
    return rects;
}

// A tray icon is small; the menu is tall.
std::optional<QRect> trayIcon()
{
    // The lower bound on the width drops tiny helper windows: 32x32 counts as the icon, 1x1 does
    // not.
    for (const QRect& r : velmoraWindows())
        if (r.width() <= 64 && r.height() <= 64 && r.width() > 4)
            return r;
    return std::nullopt;
}

std::optional<QRect> openMenu()
{
    // This limit and the one in trayIcon() cannot both hold for one window: at most 64 pixels high
    // is an icon, 301 or more is a menu, and anything between is neither.
    for (const QRect& r : velmoraWindows())
        if (r.height() > 300)
            return r;
    return std::nullopt;
}

// Each test gets a fresh fixture with the tray running but `velmora` not yet started, because the
// tests first set its channel mode or environment, which take effect only at the start.
class TrayApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body but not TearDown, which then finds both processes
        // not running and does nothing.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs a display";
        binary = QStringLiteral(VELMORA_BINARY_DIR "/velmora");
        ASSERT_TRUE(QFileInfo(binary).isExecutable()) << binary.toStdString();
        // The bottom edge matters to the tests: they expect the icon low on the screen and the
        // menu above it.
        trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                                                QStringLiteral("left"), QStringLiteral("--widthtype"),
                                                QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("200"),
                                                QStringLiteral("--height"), QStringLiteral("32")});
        ASSERT_TRUE(trayer.waitForStarted(5000));
        ASSERT_TRUE(waitUntil(
            [] {
                return !run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"),
                                                        QStringLiteral("trayer")})
                            .isEmpty();
            },
            10000));
        // The tray manager selection is taken after the window exists.
        ASSERT_TRUE(waitUntil([] { return XClient().selectionOwned("_NET_SYSTEM_TRAY_S0"); }, 10000));
    }
    void TearDown() override
    {
        // The program is stopped before the tray, so it does not lose its tray host while it is
        // ending. Each process gets three seconds to end by itself before it is killed, and the
        // last wait collects a killed one.
        for (QProcess* p : {&velmora, &trayer}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
        }
    }

    QString binary;
    QProcess trayer;
    QProcess velmora;
};

TEST_F(TrayApplication, IconInTheTrayMenuOnClickSingleInstanceQuit)
{
    // With both channels merged, readAll() in the failure messages also shows what the program
    // wrote to standard error.
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(binary, {});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([] { return trayIcon().has_value(); }, 15000))
        << "no tray icon; output: " << velmora.readAll().toStdString();
    const QRect icon = *trayIcon();
    // bottom() is top + height - 1. On a screen 800 pixels high, a 32 pixel panel covers rows 768
    // to 799, so an icon filling it has its bottom at 799 and passes.
    EXPECT_GE(icon.bottom(), 760) << "the icon sits in the panel at the bottom";

    // A second start finds the first and leaves at once.
    QProcess second;
    second.start(binary, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    // The channels of this process are not merged, so its message can be compared exactly, without
    // anything from standard output.
    const QString secondOutput = QString::fromUtf8(second.readAllStandardError()).trimmed();
    EXPECT_EQ(secondOutput, "velmora: Velmora is already running");
    EXPECT_EQ(velmora.state(), QProcess::Running);

    // Clicking the icon opens the menu above it.
    ASSERT_FALSE(openMenu().has_value());
    // The window geometry is in screen coordinates, which is what mousemove takes. Move and click
    // go in one xdotool call, so the button is pressed with the pointer already over the icon.
    const QPoint click = icon.center();
    ASSERT_TRUE(runOk(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(click.x()),
                                                  QString::number(click.y()), QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([] { return openMenu().has_value(); }, 10000));
    const QRect menu = *openMenu();
    // Two pixels of overlap are allowed: with the icon's top at 768, a menu bottom of up to 770
    // passes.
    EXPECT_LE(menu.bottom(), icon.top() + 2) << "the menu opens above a tray at the bottom";
    const QString shot = QStringLiteral(VELMORA_BINARY_DIR "/artifacts/tray-menu.png");
    QDir().mkpath(QFileInfo(shot).path());
    // An EXPECT, so that a failed screenshot is reported but the Quit part below still runs.
    EXPECT_TRUE(runOk(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}));

    // Up from nothing lands on Quit; Return chooses it and the program ends.
    ASSERT_TRUE(runOk(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}));
    // This has to be an ASSERT: the exit status and code below are valid only once the process has
    // finished.
    ASSERT_TRUE(waitUntil([&] { return velmora.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(velmora.exitStatus(), QProcess::NormalExit);
    // Under the sanitizers this is also the check that the program ends
    // clean: a leak or a fault makes the status non-zero.
    EXPECT_EQ(velmora.exitCode(), 0) << velmora.readAll().toStdString();
}

TEST_F(TrayApplication, WithoutATrayItKeepsRunningAndLogsOnce)
{
    // SetUp has already brought a tray up, so it is taken down first. The wait for the free
    // selection keeps the program from still finding the old tray at its start.
    trayer.terminate();
    ASSERT_TRUE(trayer.waitForFinished(5000));
    ASSERT_TRUE(waitUntil([] { return !XClient().selectionOwned("_NET_SYSTEM_TRAY_S0"); }, 5000));
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(binary, {});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    // Started: its MPRIS player answers from the main loop, after the start
    // has logged what it found.
    QString output;
    ASSERT_TRUE(waitUntil([&] {
        // readAll() empties the buffer, so the text is collected over the polls; otherwise a line
        // read in one poll would be gone in the next. The bus is asked only after the log line has
        // been seen.
        output += QString::fromUtf8(velmora.readAll());
        return output.contains(QStringLiteral("No system tray"))
               && QDBusConnection::sessionBus().interface()->isServiceRegistered(
                   QStringLiteral("org.mpris.MediaPlayer2.velmora"));
    }, 15000)) << output.toStdString();
    QDBusMessage identity = QDBusMessage::createMethodCall(
        QStringLiteral("org.mpris.MediaPlayer2.velmora"), QStringLiteral("/org/mpris/MediaPlayer2"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    identity << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
    ASSERT_TRUE(roundTrip(QDBusConnection::sessionBus(), identity));
    EXPECT_EQ(velmora.state(), QProcess::Running);
    // Read again after the answered call, so that a repeated message logged in the meantime is
    // counted too.
    output += QString::fromUtf8(velmora.readAll());
    EXPECT_EQ(output.count(QStringLiteral("No system tray")), 1) << output.toStdString();

    // A tray that starts later gets the icon.
    trayer.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom")});
    // The same QProcess is started a second time, so TearDown stops this tray as well.
    ASSERT_TRUE(trayer.waitForStarted(5000));
    EXPECT_TRUE(waitUntil([] { return trayIcon().has_value(); }, 15000));
}

} // namespace

namespace {

TEST_F(TrayApplication, WithoutASessionBusALockFileKeepsOneInstance)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing listens at this path, so connecting to the bus fails. The changed environment goes
    // to both program starts but not to the test process itself, whose own bus connection stays as
    // it was.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    velmora.setProcessEnvironment(env);
    velmora.setProcessChannelMode(QProcess::MergedChannels);
    velmora.start(binary, {});
    ASSERT_TRUE(velmora.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([] { return trayIcon().has_value(); }, 15000)) << velmora.readAll().toStdString();

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary, {});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    // Unlike the test with a bus, this one accepts further lines on standard error around the
    // message.
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError()).contains("velmora: Velmora is already running"));
    EXPECT_EQ(velmora.state(), QProcess::Running);
}

// A plain TEST without the fixture, because it needs neither a display nor a tray and must not be
// skipped where there is none.
TEST(TrayApplicationStart, WithoutADisplayItSaysSo)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 1);
    const QStringList lines = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    // Exactly one non-empty line is accepted, so any extra warning on standard error fails the
    // test. The ASSERT also guards the access to lines[0].
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("velmora: no X display"));
}

} // namespace
