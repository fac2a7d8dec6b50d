// SPDX-License-Identifier: GPL-3.0-or-later
// The real application on the test's private session bus: its MPRIS player
// is there from the start and the media commands drive its radio.
#include "DBusClients.h"
#include "RunningVelmora.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Broadcaster;

class ApplicationMpris : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (app.state() != QProcess::NotRunning) {
            app.terminate();
            if (!app.waitForFinished(5000))
                app.kill();
            app.waitForFinished(3000);
        }
    }

    // Starts the real application with its own configuration, pointed at the
    // broadcaster, and waits for its MPRIS player.
    ::testing::AssertionResult launch(const Broadcaster& broadcaster, const QProcessEnvironment& extra = {})
    {
        const QString binary = QStringLiteral(VELMORA_BINARY_DIR "/velmora");
        if (!QFileInfo(binary).isExecutable())
            return ::testing::AssertionFailure() << binary.toStdString() << " is not built";
        if (!config.isValid())
            return ::testing::AssertionFailure() << "no temporary folder";
        if (auto written = test::writeVelmoraPreferences(config.path(), broadcaster.baseUrl().toString(),
                                                         QStringLiteral("devin"));
            !written)
            return written;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        for (const QString& key : extra.keys())
            env.insert(key, extra.value(key));
        return test::startVelmora(app, env, binary);
    }

    QTemporaryDir config;
    QProcess app;
};

TEST_F(ApplicationMpris, MediaKeysReachTheRadioFromTheStart)
{
    const QString devinPath = QStringLiteral("/Devin_128.mp3");
    Broadcaster broadcaster(
        {{"paths", QJsonObject{{devinPath, Broadcaster::stream(QStringLiteral("tone-440-128.mp3"), {}, 16000, true)}}}});
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    ASSERT_TRUE(launch(broadcaster));

    EXPECT_EQ(test::mprisProperty("org.mpris.MediaPlayer2.Player", "CanPlay"), QStringLiteral("boolean true"));
    // Nothing is published before the first start or stop.
    EXPECT_EQ(test::playerctl({QStringLiteral("status")}), QStringLiteral("Stopped"));
    EXPECT_EQ(test::metadata("xesam:title"), std::nullopt);
    EXPECT_EQ(broadcaster.connectionCount(devinPath), 0);

    // The media key starts the remembered station...
    test::playerctl({QStringLiteral("play-pause")});
    EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|Devín|Playlist not available"; }))
        << test::nowPlayingLine().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return broadcaster.connectionCount(devinPath) == 1; }));
    const std::optional<QString> artUrl = test::metadata("mpris:artUrl");
    ASSERT_TRUE(artUrl);
    EXPECT_TRUE(QFileInfo::exists(QUrl(*artUrl).toLocalFile())) << artUrl->toStdString();

    // ...and stops it again.
    test::playerctl({QStringLiteral("play-pause")});
    EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Stopped|Devín|Tap to play"; }))
        << test::nowPlayingLine().toStdString();
    EXPECT_TRUE(broadcaster.waitUntilClosed(devinPath));
    EXPECT_EQ(app.state(), QProcess::Running);
}

// Stream titles and failures travel on the GLib main loop under Qt's event
// loop; an environment that asks Qt for its own loop must not lose them.
TEST_F(ApplicationMpris, TitlesArriveEvenWhenQtIsAskedNotToUseGLib)
{
    const QString devinPath = QStringLiteral("/Devin_128.mp3");
    Broadcaster broadcaster({{"paths", QJsonObject{{devinPath, Broadcaster::stream(QStringLiteral("tone-440-128.mp3"),
                                                                                   {QStringLiteral("Vivoz - Hello")},
                                                                                   16000, true)}}}});
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    ASSERT_TRUE(launch(broadcaster, extra));

    test::playerctl({QStringLiteral("play")});
    EXPECT_TRUE(test::waitUntil([] { return test::nowPlayingLine() == u"Playing|Hello|Vivoz"; }, 15000))
        << test::nowPlayingLine().toStdString();
}

} // namespace
} // namespace velmora
