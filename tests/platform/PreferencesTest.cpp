// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using velmora::platform::linux_::JsonPreferences;
using velmora::platform::linux_::PreferencesFileCalls;

namespace {

// Creates the missing folders and returns the path, so a call can stand where the path is needed.
// The file is closed on leaving, so the bytes are there for whoever opens it next.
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
    // The "velmora" folder does not exist at first: unless a test makes it, the store has to.
    QString path() const { return dir.filePath(QStringLiteral("velmora/preferences.json")); }
};

TEST_F(JsonPreferencesTest, ValuesOfEachTypeSurviveAReopen)
{
    {
        // This store is gone before the next one opens, so the values below can only come from the
        // file.
        JsonPreferences prefs(path());
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("jazz"));
        prefs.setBoolean(QStringLiteral("notifySongs"), true);
        prefs.setInteger(QStringLiteral("count"), -42);
        prefs.setDictionary(QStringLiteral("hotKey.showMenu"),
                            {{QStringLiteral("keyCode"), 49}, {QStringLiteral("characters"), QStringLiteral(" ")}});
        // Set and then removed, so the removal too has to reach the file.
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    JsonPreferences prefs(path());
    EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("jazz"));
    // The getter returns an optional, so an absent value fails here just as false would.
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
    // Written by hand, since the typed setters could not produce the fraction, the null or the
    // array.
    writeFile(path(), R"({"s": "text", "b": true, "i": 7, "f": 1.5, "d": {"a": 1}, "n": null, "a": [1]})");
    JsonPreferences prefs(path());
    struct Case {
        const char* key;
        // Whether each getter finds a value. At most one does for any key: 7 is an integer but not
        // a boolean, and 1.5, null and the array suit none of the four.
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
    // Three ways to be corrupt: JSON cut off in the middle, valid JSON whose top level is an array
    // and not an object, and bytes that are not text at all.
    for (const QByteArray& bytes : {QByteArray("{\"lastStation\": \"jaz"), QByteArray("[1, 2]"), QByteArray("\xff\xfe")}) {
        // A folder of its own for each case, or the count of files put aside would add up over the
        // loop.
        QTemporaryDir fresh;
        const QString file = writeFile(fresh.filePath(QStringLiteral("p.json")), bytes);
        {
            JsonPreferences prefs(file);
            EXPECT_FALSE(prefs.contains(QStringLiteral("lastStation")));
            // The store stays usable after the corrupt file: this write goes to the original name,
            // while the old bytes live on under the other.
            prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
        }
        const QStringList aside = QDir(fresh.path()).entryList({QStringLiteral("p.json.corrupt-*")});
        ASSERT_EQ(aside.size(), 1) << bytes.constData();
        QFile kept(fresh.filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // Byte for byte, so whatever could still be recovered by hand is not lost.
        EXPECT_EQ(kept.readAll(), bytes);
        EXPECT_EQ(JsonPreferences(file).string(QStringLiteral("lastStation")), QStringLiteral("sro"));
    }
}

// Collects the program's log lines while it exists.
class LogLines {
public:
    // Takes the place of the current handler and remembers it. The destructor puts it back, so
    // objects of this class must end in the reverse order of their creation.
    LogLines() { previous = qInstallMessageHandler(&LogLines::handle); }
    ~LogLines() { qInstallMessageHandler(previous); }
    // Static because Qt calls a plain function with no object attached. The lines therefore
    // outlive the object, and each test clears them before it counts.
    static inline QStringList lines;

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        // Messages of other categories are dropped, not passed to the previous handler, so they
        // cannot upset the counts.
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
        // Puts the entry at the given path and says whether that worked, so a case that could not
        // be set up fails by name.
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
             // The object takes 23 bytes and the spaces after it fill the whole limit, so the file
             // is 23 bytes too large. Trailing spaces are valid JSON: only the size can be the
             // reason to refuse it.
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
        // lstat looks at the link itself and not at its target, so a link replaced by a regular
        // file would show as a new mode and inode.
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0) << c.name;
        // Empty for anything that is not a link, and then compared as empty again below.
        const QString target = QFileInfo(file).symLinkTarget();
        // In place before the store opens, since the refusal is logged while it loads or at the
        // first change.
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
        // A new file renamed over the old one would have another inode; a write in place would
        // rather show in the size.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_size, before.st_size) << c.name;
        EXPECT_EQ(QFileInfo(file).symLinkTarget(), target) << c.name;
        // The System flag is needed to list the FIFO and the links to devices, and Hidden would
        // reveal a temporary file whose name starts with a dot.
        EXPECT_EQ(QDir(fresh.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{QStringLiteral("preferences.json")})
            << c.name << ": nothing moved aside or left behind";
        // One line for the whole life of the store: the change made after the refusal must not log
        // a second one.
        ASSERT_EQ(LogLines::lines.size(), 1) << c.name << ": " << LogLines::lines.join(u'\n').toStdString();
        EXPECT_TRUE(LogLines::lines[0].contains(file)) << LogLines::lines[0].toStdString();
    }
}

// A file that cannot be opened reads as empty, so callers first make sure that the bytes they
// compare against are not.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists hidden and special files as well, so a forgotten temporary file cannot escape the
// comparison.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
}

// A disk that fails as asked: `writable` bytes are taken in, then every write
// fails with `writeError`; every flush fails with `fsyncError` when set.
struct FailingDisk {
    // Counts down as bytes are taken in. At 0 every further write fails, and only a new assignment
    // brings the disk back.
    qint64 writable = -1; // -1: no limit
    int writeError = ENOSPC;
    int fsyncError = 0;

    // The functions hold a pointer to this object, so it has to outlive the store that uses them
    // and must not move. In return, a change to its fields takes effect at the store's next write.
    PreferencesFileCalls calls()
    {
        PreferencesFileCalls c;
        c.write = [this](int fd, const void* buffer, size_t size) -> ssize_t {
            if (writable < 0)
                return ::write(fd, buffer, size);
            // Fails the way the system call does, with -1 and errno, because the log line is
            // expected to name the error.
            if (writable == 0) {
                errno = writeError;
                return -1;
            }
            // Cuts the write short at the limit. With 10 bytes left and 30 to write, the first
            // call takes 10 and returns 10, and the next one fails. The caller thus meets a short
            // write before the error.
            const ssize_t n = ::write(fd, buffer, std::min<size_t>(size, size_t(writable)));
            // A failure of the real write must not be added back to the limit.
            if (n > 0)
                writable -= n;
            return n;
        };
        c.fsync = [this](int fd) {
            // Separate from the writes, since a disk can accept every byte and report the error
            // only at the flush.
            if (fsyncError == 0)
                return ::fsync(fd);
            errno = fsyncError;
            return -1;
        };
        return c;
    }
};

TEST_F(JsonPreferencesTest, AFailedWriteLeavesTheFileAsItWasKeepsTheChangeAndTheNextChangeWritesAll)
{
    struct Case {
        const char* name;
        // Given in the order writable, writeError, fsyncError: {10, ENOSPC, 0} takes ten bytes and
        // then reports a full disk.
        FailingDisk disk;
        const char* reason;
    };
    const Case cases[] = {
        {"full before the first byte", {0, ENOSPC, 0}, "No space left on device"},
        {"full after 10 bytes", {10, ENOSPC, 0}, "No space left on device"},
        {"I/O error after 15 bytes", {15, EIO, 0}, "Input/output error"},
        {"flush fails", {-1, ENOSPC, EIO}, "Input/output error"},
    };
    for (Case c : cases) {
        QTemporaryDir fresh;
        const QString file = fresh.filePath(QStringLiteral("preferences.json"));
        // Declared before the store, so it is destroyed after it.
        FailingDisk disk; // no failure until the case's comes in
        JsonPreferences prefs(file, disk.calls());
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("jazz"));
        // Taken after a good write, so the failure below has a complete file to spoil.
        const QByteArray before = fileBytes(file);
        ASSERT_TRUE(before.contains("jazz")) << c.name;

        // Only the fields change. The store, already open, holds functions that point at this very
        // object and now meets the failure.
        disk = c.disk;
        LogLines log;
        LogLines::lines.clear();
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
        // The old content must survive even when some new bytes were taken in, so those can never
        // go straight into this file.
        EXPECT_EQ(fileBytes(file), before) << c.name;
        EXPECT_EQ(entriesOf(fresh.path()), QStringList{QStringLiteral("preferences.json")})
            << c.name << ": the temporary file is gone";
        // The change is lost on disk but not in memory, so the program goes on with the new value.
        EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("sro")) << c.name;
        ASSERT_EQ(LogLines::lines.size(), 1) << c.name << ": " << LogLines::lines.join(u'\n').toStdString();
        EXPECT_TRUE(LogLines::lines[0].contains(file)) << LogLines::lines[0].toStdString();
        EXPECT_TRUE(LogLines::lines[0].contains(QLatin1String(c.reason))) << LogLines::lines[0].toStdString();

        // Back to the defaults: no limit and no error at the flush.
        disk = {};
        // Another key on purpose. The reopened store must also find "sro", which shows that a
        // change writes all values and not just its own.
        prefs.setBoolean(QStringLiteral("notifySongs"), true);
        JsonPreferences reopened(file);
        EXPECT_EQ(reopened.string(QStringLiteral("lastStation")), QStringLiteral("sro")) << c.name;
        EXPECT_EQ(reopened.boolean(QStringLiteral("notifySongs")), true) << c.name;
        EXPECT_EQ(LogLines::lines.size(), 1) << c.name << ": nothing more logged once the write succeeds";
    }
}

// The same on a real full filesystem: a tiny tmpfs, where the test may mount one.
TEST_F(JsonPreferencesTest, OnAFullFilesystemTheOldFileStaysAndTheChangeLandsOnceThereIsRoom)
{
    const QString mountPoint = dir.filePath(QStringLiteral("tiny"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // Mounting takes a privilege that an ordinary user lacks, hence the skip instead of a failure.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << "); the injected disk covers it";
    // Runs after the store below is gone and before the fixture removes its folder. A detached
    // unmount works even if something in it is still open.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
    const QString file = mountPoint + QStringLiteral("/velmora/preferences.json");
    JsonPreferences prefs(file);
    prefs.setString(QStringLiteral("lastStation"), QStringLiteral("jazz"));
    // Must not be empty: fileBytes gives an empty result for a missing file too, and the
    // comparison below would then prove nothing.
    const QByteArray before = fileBytes(file);
    ASSERT_FALSE(before.isEmpty());

    // Fill every block that is left.
    const QString filler = mountPoint + QStringLiteral("/filler");
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush after each block matters: QFile buffers, so a write alone could succeed with
        // the disk already full. The loop ends at the first block that finds no room.
        while (f.write(block) == block.size() && f.flush()) {
        }
    }
    LogLines log;
    LogLines::lines.clear();
    prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
    EXPECT_EQ(fileBytes(file), before);
    // A temporary file left behind would go on taking up room on the full disk.
    EXPECT_EQ(entriesOf(QFileInfo(file).path()), QStringList{QStringLiteral("preferences.json")});
    EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("sro"));
    ASSERT_EQ(LogLines::lines.size(), 1) << LogLines::lines.join(u'\n').toStdString();
    EXPECT_TRUE(LogLines::lines[0].contains(QLatin1String("No space left on device"))) << LogLines::lines[0].toStdString();

    // Frees the blocks again, so the next change can be written along with the one that failed.
    ASSERT_TRUE(QFile::remove(filler));
    prefs.setBoolean(QStringLiteral("notifySongs"), true);
    JsonPreferences reopened(file);
    EXPECT_EQ(reopened.string(QStringLiteral("lastStation")), QStringLiteral("sro"));
    EXPECT_EQ(reopened.boolean(QStringLiteral("notifySongs")), true);
}

TEST_F(JsonPreferencesTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        bool unreadableMode; // mode 000 (a user who is not root cannot open it)
        // 0 leaves the store's own read in place, as the "mode 000" case needs.
        int readError;       // else this error from read()
    };
    const Case cases[] = {{"I/O error", false, EIO}, {"no descriptors left", false, EMFILE}, {"mode 000", true, 0}};
    for (const Case& c : cases) {
        if (c.unreadableMode && ::geteuid() == 0)
            continue; // root opens it anyway
        QTemporaryDir fresh;
        const QString file = writeFile(fresh.filePath(QStringLiteral("preferences.json")), R"({"lastStation": "jazz"})");
        if (c.unreadableMode) {
            ASSERT_TRUE(QFile::setPermissions(file, {}));
        }
        PreferencesFileCalls calls;
        if (c.readError)
            calls.read = [&c](int, void*, size_t) -> ssize_t {
                errno = c.readError;
                return -1;
            };
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        LogLines log;
        LogLines::lines.clear();
        {
            // The store must not treat this as a corrupt or an empty file: the content may be
            // fine, and writing the defaults over it would destroy it.
            JsonPreferences prefs(file, calls);
            EXPECT_FALSE(prefs.contains(QStringLiteral("lastStation"))) << c.name;
            prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
            EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("sro")) << c.name;
        }
        // The owner can read it again, or fileBytes would return nothing for the "mode 000" case
        // and the comparison would fail.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
        // The same inode shows that no new file was renamed into its place, not even one with
        // equal content.
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(fileBytes(file), R"({"lastStation": "jazz"})") << c.name;
        EXPECT_EQ(entriesOf(fresh.path()), QStringList{QStringLiteral("preferences.json")}) << c.name;
        ASSERT_EQ(LogLines::lines.size(), 1) << c.name << ": " << LogLines::lines.join(u'\n').toStdString();
        EXPECT_TRUE(LogLines::lines[0].contains(file)) << LogLines::lines[0].toStdString();
    }
}

TEST_F(JsonPreferencesTest, ALinkToARegularFileIsReadAndWrittenThrough)
{
    // The real file sits in another folder, so replacing the link in its own folder would leave
    // this one unchanged.
    const QString real = writeFile(dir.filePath(QStringLiteral("dotfiles/preferences.json")), R"({"lastStation": "jazz"})");
    QDir().mkpath(QFileInfo(path()).absolutePath());
    ASSERT_TRUE(QFile::link(real, path()));
    {
        JsonPreferences prefs(path());
        EXPECT_EQ(prefs.string(QStringLiteral("lastStation")), QStringLiteral("jazz"));
        prefs.setString(QStringLiteral("lastStation"), QStringLiteral("sro"));
    }
    // Still a link after the write: a rename onto the link's own path would have put a regular
    // file there.
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), real);
    EXPECT_EQ(JsonPreferences(real).string(QStringLiteral("lastStation")), QStringLiteral("sro"));
}

// The child half of the next test: writes growing values until killed.
TEST(PreferencesWriter, Loop)
{
    // Empty in an ordinary run of the tests, which must skip this one: the loop below has no end
    // of its own.
    const QString file = qEnvironmentVariable("VELMORA_PREFS_WRITER");
    if (file.isEmpty())
        GTEST_SKIP() << "only run as the writer child";
    JsonPreferences prefs(file);
    QJsonArray list;
    for (qint64 i = 0;; ++i) {
        list.append(QStringLiteral("entry %1 with some text to make the file longer").arg(i));
        // The 401st entry empties the list before it is stored, so at most 400 are ever written.
        // The file grows and then shrinks again, and a kill can meet writes of many sizes.
        if (list.size() > 400)
            list = {};
        // Set before the list, so even the first file written holds the counter that the parent
        // looks for.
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
        // A copy of the parent's environment with one variable added, so the child otherwise runs
        // under the same conditions.
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELMORA_PREFS_WRITER"), file);
        writer.setProcessEnvironment(env);
        // Starts this same test program again; the filter leaves the writer loop as the only test
        // it runs.
        writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PreferencesWriter.Loop")});
        ASSERT_TRUE(writer.waitForStarted());
        // Let it get going (its first write is there), then kill it mid-write
        // at a random moment: that moment is real time on purpose.
        QDeadlineTimer started(10000);
        // Waiting for the file keeps a slow start of the child from counting as a kill in the
        // middle of writing.
        while (!QFile::exists(file) && !started.hasExpired())
            QThread::msleep(1); // looks at the file every millisecond
        ASSERT_TRUE(QFile::exists(file)) << "round " << round << ": the writer never wrote";
        // From 5 to 59 milliseconds, as the upper end is excluded, so the twelve rounds hit
        // different points of the loop.
        QThread::msleep(rng->bounded(5, 60));
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        // The file is read only after the child is gone, so nothing can change it during the
        // check.
        writer.waitForFinished();

        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        const auto doc = QJsonDocument::fromJson(f.readAll(), &error);
        // A file caught half written would fail to parse here, so each write has to appear under
        // this name complete or not at all.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "round " << round << ": " << error.errorString().toStdString();
        EXPECT_TRUE(doc.object().contains(QStringLiteral("counter")));
    }
}

TEST(Settings, DefaultsAndOverridesAndInvalidBases)
{
    // The settings functions take no store as an argument, yet what is set on this one shows in
    // their results, so it has to exist before they are called.
    velmora::test::FakePreferences prefs;
    using namespace velmora::settings;
    EXPECT_EQ(slovakStreamBase().toString(), QStringLiteral("https://live.slovakradio.sk:8001"));
    EXPECT_EQ(czechStreamBase().toString(), QStringLiteral("https://rozhlas.stream"));
    EXPECT_EQ(nowPlayingServiceBase().toString(), QStringLiteral("https://api.rozhlas.cz"));
    EXPECT_EQ(spotifyWebBase().toString(), QStringLiteral("https://open.spotify.com"));
    EXPECT_TRUE(audioSink().isEmpty());
    EXPECT_FALSE(legacyLoginHelperId().isEmpty());

    // Shows at the very next call, so a value read earlier is not held on to. Plain http, an
    // address as host and a port are all accepted for a base.
    prefs.setString(QStringLiteral("slovakStreamBase"), QStringLiteral("http://127.0.0.1:4567"));
    prefs.setString(QStringLiteral("audioSink"), QStringLiteral("fakesink sync=true"));
    EXPECT_EQ(baseText(slovakStreamBase()), QStringLiteral("http://127.0.0.1:4567"));
    EXPECT_EQ(audioSink(), QStringLiteral("fakesink sync=true"));

    // In turn: no scheme, a scheme other than http, no host, a path, a query, and no scheme or
    // host at all. A base must have none of these faults, or the default is used in its place.
    for (const char* bad : {"not a url", "ftp://host", "http://", "http://h/path", "http://h?q=1", "/relative"}) {
        prefs.setString(QStringLiteral("czechStreamBase"), QString::fromLatin1(bad));
        EXPECT_EQ(czechStreamBase().toString(), QStringLiteral("https://rozhlas.stream")) << bad;
    }
    prefs.setValue(QStringLiteral("czechStreamBase"), 5); // wrong type: the default
    EXPECT_EQ(czechStreamBase().toString(), QStringLiteral("https://rozhlas.stream"));
}

} // namespace
