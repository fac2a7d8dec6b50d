#include "app/NowCommand.h"
#include "support/Broadcaster.h"
#include "trackinfo/Song.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Broadcaster;

TEST(NowCommand, StationNamesMatchIgnoringCaseAndDiacritics)
{
    EXPECT_EQ(foldedForMatching(QStringLiteral("Rádiožurnál")), QStringLiteral("radiozurnal"));
    EXPECT_EQ(foldedForMatching(QString::fromUtf8("Ra\u0301dio_FM")), QStringLiteral("radio_fm"));
    const std::pair<const char*, const char*> cases[] = {
        {"vltava", "vltava"}, {"_fm", "_fm"},           {"Rádio_FM", "_fm"},    {"RADIO_FM", "_fm"},
        {"devin", "devin"},   {"Devín", "devin"},       {"DEVÍN", "devin"},     {"radiozurnal", "radiozurnal"},
        {"RÁDIOŽURNÁL", "radiozurnal"}, {"d-dur", "d-dur"}, {"Slovakia International", "slovakia-int"},
    };
    for (const auto& [text, id] : cases) {
        const auto station = stationForCommandLine(QString::fromUtf8(text));
        ASSERT_TRUE(station) << text;
        EXPECT_EQ(station->id, QString::fromLatin1(id)) << text;
    }
    for (const char* text : {"", "Radio FM", "BBC", "radiozurnal.mp3", "fm"})
        EXPECT_FALSE(stationForCommandLine(QString::fromUtf8(text))) << text;
}

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Runs the real program as a new user would, with its settings pointed at the
// broadcaster through a preferences file of its own.
class NowCommandRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        ASSERT_TRUE(config.isValid());
        writePreferences({});
    }

    void writePreferences(const QJsonObject& extra)
    {
        QJsonObject prefs{{"slovakStreamBase", broadcaster.baseUrl().toString()},
                          {"nowPlayingServiceBase", broadcaster.baseUrl().toString()},
                          {"czechStreamBase", broadcaster.baseUrl().toString()}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            prefs.insert(it.key(), it.value());
        ASSERT_TRUE(QDir().mkpath(config.filePath("velmora")));
        QFile file(config.filePath("velmora/preferences.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(prefs).toJson());
    }

    Outcome now(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VELMORA_BINARY_DIR "/velmora"), QStringList{"now"} + args);
        Outcome run;
        if (!process.waitForFinished(30000)) {
            ADD_FAILURE() << "velmora now did not finish";
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Broadcaster broadcaster;
    QTemporaryDir config;
};

TEST_F(NowCommandRun, SlovakStationFromItsTitleStream)
{
    ASSERT_TRUE(broadcaster.set("/Devin_32.mp3", Broadcaster::stream("tone-440-32.mp3", {"Antonín Dvořák - Largo (Live)"})));
    const Outcome byName = now({"Devín"});
    EXPECT_EQ(byName.status, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out, QStringLiteral("Antonín Dvořák - Largo (Live)\n"));
    EXPECT_TRUE(byName.err.isEmpty()) << byName.err.toStdString();
    EXPECT_TRUE(broadcaster.lastConnection("/Devin_32.mp3")["metadataRequested"].toBool());

    // Rádio_FM's banner is not a song.
    ASSERT_TRUE(broadcaster.set("/FM_32.mp3", Broadcaster::stream({}, {stationBannerPrefix})));
    const Outcome banner = now({"_fm"});
    EXPECT_EQ(banner.status, 1);
    EXPECT_TRUE(banner.out.isEmpty());
}

TEST_F(NowCommandRun, CzechStationFromTheNowPlayingServiceAndTheRememberedDefault)
{
    const QString base = QStringLiteral("/data/v2/playlist/now/");
    ASSERT_TRUE(broadcaster.setRecord(base + "radiozurnal.json", Broadcaster::nowPlaying("Vivoz", "Hello (Radio Edit)")));
    ASSERT_TRUE(broadcaster.setRecord(base + "radiowave.json", Broadcaster::nowPlaying("", "News")));
    ASSERT_TRUE(broadcaster.setRecord(base + "jazz.json", Broadcaster::nowPlaying("A", "B", "off")));

    const Outcome byName = now({"radiožurnál"});
    EXPECT_EQ(byName.status, 0) << byName.err.toStdString();
    EXPECT_EQ(byName.out, QStringLiteral("Vivoz - Hello\n"));

    writePreferences({{"lastStation", "wave"}});
    const Outcome remembered = now({});
    EXPECT_EQ(remembered.status, 0) << remembered.err.toStdString();
    EXPECT_EQ(remembered.out, QStringLiteral("News\n"));

    const Outcome noSong = now({"jazz"});
    EXPECT_EQ(noSong.status, 1);
    EXPECT_TRUE(noSong.out.isEmpty());
    EXPECT_TRUE(noSong.err.isEmpty());
}

TEST_F(NowCommandRun, UnknownStationIsOneLineOnStandardError)
{
    const Outcome unknown = now({"BBC Radio 1"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_EQ(unknown.err.count(u'\n'), 1);
    EXPECT_TRUE(unknown.err.contains("BBC Radio 1")) << unknown.err.toStdString();
    EXPECT_EQ(broadcaster.connections().size(), 0) << "nothing was fetched";
    EXPECT_EQ(now({"vltava", "jazz"}).status, 2);
}

} // namespace
} // namespace velmora
