#include "platform/Preferences.h"
#include "platform/Settings.h"
#include "platform/linux/system/JsonPreferences.h"
#include "support/FakePreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>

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

// Collects the program's log lines while it exists.
class LogLines {
public:
    LogLines() { previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines() { qInstallMessageHandler(previous); }
    static inline QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (QLatin1String(context.category) == QLatin1String("velmora"))
            lines.append(text);
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(JsonPreferencesTest, AnythingButABoundedRegularFileIsLeftAloneAndGivesDefaults)
{
    using velmora::platform::linux_::maxPreferencesFileSize;
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        // Opening a FIFO for reading waits for a writer: the start would hang.
        {"FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        // Endless: a plain read would fill the memory.
        {"link to /dev/zero", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
        {"link to /dev/urandom", [](const QString& p) { return QFile::link(QStringLiteral("/dev/urandom"), p); }},
        {"directory", [](const QString& p) { return QDir().mkpath(p); }},
        // Valid JSON, but larger than any file the program writes.
        {"huge file", [&](const QString& p) {
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write("{\"lastStation\": \"jazz\"}") > 0
                 && f.write(QByteArray(maxPreferencesFileSize, ' ')) == maxPreferencesFileSize;
         }},
    };
    for (const auto& c : cases) {
        QTemporaryDir fresh;
        const QString file = fresh.filePath(QStringLiteral("preferences.json"));
        ASSERT_TRUE(c.make(file)) << c.name;
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0) << c.name;
        const QString target = QFileInfo(file).symLinkTarget();
        LogLines log;
        LogLines::lines.clear();
        {
            JsonPreferences prefs(file);
            EXPECT_FALSE(prefs.contains(QStringLiteral("lastStation"))) << c.name;
            // Kept for the run, never written over what is there.
            prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
            EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("sro")) << c.name;
        }
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &after), 0) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), target) << c.name;
        EXPECT_EQ(QDir(fresh.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("preferences.json")})
            << c.name << ": nothing moved aside or left behind";
        ASSERT_EQ(LogLines::lines.size(), 1) << c.name << ": " << LogLines::lines.join(u'\n').toStdString();
        EXPECT_TRUE(LogLines::lines[0].contains(file)) << LogLines::lines[0].toStdString();
    }
}

TEST_F(JsonPreferencesTest, ALinkToARegularFileIsReadAndWrittenThrough)
{
    const QString real = writeFile(dir.filePath(QStringLiteral("dotfiles/preferences.json")), R"({"lastStation": "jazz"})");
    QDir().mkpath(QFileInfo(path()).absolutePath());
    ASSERT_TRUE(QFile::link(real, path()));
    {
        JsonPreferences prefs(path());
        EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("jazz"));
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
    }
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), real);
    EXPECT_EQ(JsonPreferences(real).string(QStringLiteral("lastStation")), QStringLiteral("sro"));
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
        // Let it get going (its first write is there), then kill it mid-write
        // at a random moment: that moment is real time on purpose.
        QDeadlineTimer started(10000);
        while (!QFile::exists(file) && !started.hasExpired())
            QThread::msleep(1); // looks at the file every millisecond
        ASSERT_TRUE(QFile::exists(file)) << "round " << round << ": the writer never wrote";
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
