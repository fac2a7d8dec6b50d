#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/linux/JsonPreferences.h"
#include "support/FakePreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

using velmora::platform::linux_::JsonPreferences;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

class JsonPreferencesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("velmora/preferences.json")); }
};

TEST_F(JsonPreferencesTest, ValuesOfEachTypeSurviveAReopen)
{
    {
        JsonPreferences prefs(path());
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("jazz"));
        prefs.setBoolean(QStringLiteral("notifySongs"), true);
        prefs.setInteger(QStringLiteral("count"), -42);
        prefs.setDictionary(QStringLiteral("hotKey.showMenu"),
                            {{QStringLiteral("keyCode"), 49}, {QStringLiteral("characters"), QStringLiteral(" ")}});
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    JsonPreferences prefs(path());
    EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("jazz"));
    EXPECT_EQ(prefs.boolean(QStringLiteral("notifySongs")), true);
    EXPECT_EQ(prefs.integer(QStringLiteral("count")), -42);
    const auto dict = prefs.dictionary(QStringLiteral("hotKey.showMenu"));
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->value(QStringLiteral("keyCode")).toInt(), 49);
    EXPECT_EQ(dict->value(QStringLiteral("characters")).toString(), QStringLiteral(" "));
    EXPECT_FALSE(prefs.contains(QStringLiteral("gone")));
}

TEST_F(JsonPreferencesTest, AValueOfAnotherTypeReadsAsAbsent)
{
    writeFile(path(), R"({"s": "text", "b": true, "i": 7, "f": 1.5, "d": {"a": 1}, "n": null, "a": [1]})");
    JsonPreferences prefs(path());
    struct Case {
        const char* key;
        bool string, boolean, integer, dictionary;
    } cases[] = {
        {"s", true, false, false, false}, {"b", false, true, false, false}, {"i", false, false, true, false},
        {"f", false, false, false, false}, {"d", false, false, false, true}, {"n", false, false, false, false},
        {"a", false, false, false, false}, {"missing", false, false, false, false},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(prefs.string(key).has_value(), c.string) << c.key;
        EXPECT_EQ(prefs.boolean(key).has_value(), c.boolean) << c.key;
        EXPECT_EQ(prefs.integer(key).has_value(), c.integer) << c.key;
        EXPECT_EQ(prefs.dictionary(key).has_value(), c.dictionary) << c.key;
    }
}

TEST_F(JsonPreferencesTest, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty)
{
    for (const QByteArray& bytes : {QByteArray("{\"lastStation\": \"jaz"), QByteArray("[1, 2]"), QByteArray("\xff\xfe")}) {
        QTemporaryDir fresh;
        const QString file = writeFile(fresh.filePath(QStringLiteral("p.json")), bytes);
        {
            JsonPreferences prefs(file);
            EXPECT_FALSE(prefs.contains(QStringLiteral("lastStation")));
            prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
        }
        const QStringList aside = QDir(fresh.path()).entryList({QStringLiteral("p.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << bytes.constData();
        QFile kept(fresh.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(JsonPreferences(file).string(QStringLiteral("lastStation")), QStringLiteral("sro"));
    }
}

// The child half of the next test: writes growing values until killed.
TEST(PreferencesWriter, Loop)
{
    const QString file = qEnvironmentVariable("VELMORA_PREFS_WRITER");
    if (file.isEmpty())
        GTEST_SKIP() << "only run as the writer child";
    JsonPreferences prefs(file);
    QJsonArray list;
    for (qint64 i = 0;; ++i) {
        list.append(QStringLiteral("entry %1 with some text to make the file longer").arg(i));
        if (list.size() > 400)
            list = {};
        prefs.setInteger(QStringLiteral("counter"), i);
        prefs.setValue(QStringLiteral("list"), list);
    }
}

TEST_F(JsonPreferencesTest, AWriterKilledAtAnyMomentLeavesAFileThatParses)
{
    auto* rng = QRandomGenerator::global();
    for (int round = 0; round < 12; ++round) {
        // A file of its own per round, so that every kill lands among this
        // round's writes (the first of which already holds "counter").
        const QString file = dir.filePath(QStringLiteral("round-%1/preferences.json").arg(round));
        QProcess writer;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_PREFS_WRITER"), file);
        writer.setProcessEnvironment(env);
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PreferencesWriter.Loop")});
        ASSERT_TRUE(writer.waitForStarted());
        // Let it get going, then kill it mid-write at a random moment.
        while (!QFile::exists(file))
            QThread::msleep(1);
        QThread::msleep(rng->bounded(5, 60));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        writer.waitForFinished();

        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const auto doc = QJsonDocument::fromJson(f.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "round " << round << ": " << error.errorString().toStdString();
        EXPECT_TRUE(doc.object().contains(QStringLiteral("counter")));
    }
}

TEST(Settings, DefaultsAndOverridesAndInvalidBases)
{
    velmora::test::FakePreferences prefs;
    using namespace velmora::settings;
    EXPECT_EQ(slovakStreamBase().toString(), QStringLiteral("https://live.slovakradio.sk:8001"));
    EXPECT_EQ(czechStreamBase().toString(), QStringLiteral("https://rozhlas.stream"));
    EXPECT_EQ(nowPlayingServiceBase().toString(), QStringLiteral("https://api.rozhlas.cz"));
    EXPECT_EQ(spotifyWebBase().toString(), QStringLiteral("https://open.spotify.com"));
    EXPECT_TRUE(audioSink().isEmpty());
    EXPECT_FALSE(legacyLoginHelperId().isEmpty());

    prefs.setString(QStringLiteral("slovakStreamBase"), QStringLiteral("http://127.0.0.1:4567"));
    prefs.setString(QStringLiteral("audioSink"), QStringLiteral("fakesink sync=true"));
    EXPECT_EQ(baseText(slovakStreamBase()), QStringLiteral("http://127.0.0.1:4567"));
    EXPECT_EQ(audioSink(), QStringLiteral("fakesink sync=true"));

    for (const char* bad : {"not a url", "ftp://host", "http://", "http://h/path", "http://h?q=1", "/relative"}) {
        prefs.setString(QStringLiteral("czechStreamBase"), QString::fromLatin1(bad));
        EXPECT_EQ(czechStreamBase().toString(), QStringLiteral("https://rozhlas.stream")) << bad;
    }
    prefs.setValue(QStringLiteral("czechStreamBase"), 5); // wrong type: the default
    EXPECT_EQ(czechStreamBase().toString(), QStringLiteral("https://rozhlas.stream"));
}

} // namespace
