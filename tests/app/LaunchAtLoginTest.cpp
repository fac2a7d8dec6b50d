// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LaunchAtLogin.h"
#include "platform/Settings.h"
#include "platform/linux/system/XdgLoginItems.h"
#include "support/FakeLoginItems.h"
#include "support/FakePreferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace velmora;
using platform::LoginItems;
using platform::linux_::XdgLoginItems;

namespace {

using Status = LoginItems::Status;

QString entryPath(const QString& name)
{
    return XdgLoginItems::autostartFolder() + u'/' + name;
}

void writeFile(const QString& path, const QByteArray& contents)
{
    // reset() deletes the whole autostart folder, and QFile does not create missing folders, so
    // the path is made anew before each write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but runs
    // on, so later failures in it may stem from this one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives the same empty array as an empty file; callers that need
    // the difference must check for existence themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects what the program writes to the log while it lives.
class LogCapture {
public:
    // The message handler belongs to the whole process, so the one found here is kept and put back
    // by the destructor. Captures therefore have to end in the reverse order of their start.
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    // Static because a Qt message handler is a plain function without an object. The lines outlive
    // the capture, which lets tests check them afterwards, but they also pile up across tests
    // until somebody clears them.
    static inline QStringList lines;

private:
    // The message is not passed on to the previous handler, so captured output does not appear on
    // the console.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines << message; }
    QtMessageHandler previous = nullptr;
};

// Each test starts without autostart entries, with its own system-wide
// configuration folder.
class LaunchAtLoginOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
        // System-wide entries are looked up below this variable. Pointing it at a temporary folder
        // keeps an entry installed on the machine from changing the expected status.
        qputenv("XDG_CONFIG_DIRS", systemDir.path().toUtf8());
        reset();
    }
    // No entries anywhere, nothing logged.
    void reset()
    {
        QDir(XdgLoginItems::autostartFolder()).removeRecursively();
        QDir(systemDir.filePath(QStringLiteral("autostart"))).removeRecursively();
        LogCapture::lines.clear();
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
        // One test takes the write permission away, and without it the entries inside the folder
        // could not be deleted. That is why the permissions come back before the removal.
        QFile::setPermissions(XdgLoginItems::autostartFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // That same test may leave a regular file in the folder's place, which removeRecursively()
        // would not delete. On a real folder this call just fails, and the next line does the
        // work.
        QFile::remove(XdgLoginItems::autostartFolder());
        QDir(XdgLoginItems::autostartFolder()).removeRecursively();
    }

    QTemporaryDir systemDir;
    test::FakePreferences prefs;
    XdgLoginItems items;
    // Declared after items and so destroyed before it: the registration never outlives the object
    // it refers to.
    platform::ScopedService<LoginItems> installed{items};

private:
    QByteArray m_oldConfigDirs;
};

TEST_F(LaunchAtLoginOnDisk, ToggleFromEachStatus)
{
    // Hidden=true is the desktop's way of saying that an entry counts as deleted, so the file
    // exists while the status is notRegistered.
    const QByteArray hidden = "[Desktop Entry]\nType=Application\nExec=velmora\nHidden=true\n";
    const QByteArray gnomeOff = "[Desktop Entry]\nType=Application\nExec=velmora\nX-GNOME-Autostart-enabled=false\n";
    const QByteArray enabled = "[Desktop Entry]\nType=Application\nExec=velmora\n";
    struct Case {
        const char* name;
        QByteArray userEntry;   // empty: none
        QByteArray systemEntry; // empty: none
        Status before;
        Status after;
        // Kept apart from the status because a file may exist while the program is off. A
        // system-wide entry cannot be deleted by the user, so switching it off leaves a user entry
        // that masks it: after is notRegistered, yet this is true.
        bool userEntryAfter;
    } cases[] = {
        {"no entry", {}, {}, Status::notRegistered, Status::enabled, true},
        {"own entry", enabled, {}, Status::enabled, Status::notRegistered, false},
        {"hidden entry", hidden, {}, Status::notRegistered, Status::enabled, true},
        {"entry switched off by GNOME", gnomeOff, {}, Status::notRegistered, Status::enabled, true},
        {"system-wide entry", {}, enabled, Status::enabled, Status::notRegistered, true},
        {"system-wide entry hidden by ours", hidden, enabled, Status::notRegistered, Status::enabled, true},
    };
    for (const auto& c : cases) {
        // The toggles of the previous row leave files behind, which would otherwise decide this
        // row's starting status.
        reset();
        if (!c.userEntry.isEmpty())
            writeFile(entryPath(QStringLiteral("velmora.desktop")), c.userEntry);
        if (!c.systemEntry.isEmpty())
            writeFile(systemDir.filePath(QStringLiteral("autostart/velmora.desktop")), c.systemEntry);
        EXPECT_EQ(items.status(), c.before) << c.name;
        EXPECT_EQ(LaunchAtLogin::isEnabled(), c.before == Status::enabled) << c.name;

        LaunchAtLogin::toggle();
        EXPECT_EQ(items.status(), c.after) << c.name;
        EXPECT_EQ(QFile::exists(entryPath(QStringLiteral("velmora.desktop"))), c.userEntryAfter) << c.name;
        EXPECT_TRUE(LogCapture::lines.isEmpty()) << c.name;

        // And back.
        LaunchAtLogin::toggle();
        // The second toggle must lead back to the start. For "no entry" the path is notRegistered,
        // enabled, notRegistered; for "system-wide entry" it is enabled, notRegistered, enabled,
        // which needs the masking user entry undone.
        EXPECT_EQ(items.status(), c.before == Status::enabled ? Status::enabled : Status::notRegistered) << c.name;
    }
}

TEST_F(LaunchAtLoginOnDisk, TheEntryStartsThisProgram)
{
    LaunchAtLogin::toggle();
    const QString entry = QString::fromUtf8(readFile(entryPath(QStringLiteral("velmora.desktop"))));
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // The line breaks on both sides pin the key to the start of its line and the value to its
    // whole length, so a longer key or value does not match.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    // The search ends at the closing quote, which leaves room for arguments after the program. The
    // path is that of the running test binary.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"") + QCoreApplication::applicationFilePath() + u'"'));
    EXPECT_FALSE(entry.contains(QStringLiteral("Hidden")));
}

TEST(LaunchAtLoginExecLine, QuotesAndEscapes)
{
    struct Case {
        const char* program;
        // Raw strings, so each backslash here is one in the entry. Two layers of escaping add up:
        // quoting puts a backslash before a quote, dollar sign, backtick or backslash, and the
        // file format then doubles every backslash. One backslash in the path thus becomes four, a
        // dollar sign gets two in front, and a percent sign is doubled because a single one starts
        // a field code.
        const char* line;
    } cases[] = {
        {"/usr/bin/velmora", R"("/usr/bin/velmora")"},
        {"/opt/My Apps/velmora", R"("/opt/My Apps/velmora")"},
        {"/opt/100%/velmora", R"("/opt/100%%/velmora")"},
        {"/opt/$HOME/`x`/velmora", R"("/opt/\\$HOME/\\`x\\`/velmora")"},
        {"/opt/a\"b\\c/velmora", R"("/opt/a\\"b\\\\c/velmora")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XdgLoginItems::execLine(QString::fromUtf8(c.program)), QString::fromUtf8(c.line)) << c.program;
}

TEST_F(LaunchAtLoginOnDisk, UnwritableFolderLeavesOneLogLineAndNoOtherTrace)
{
    const QString folder = XdgLoginItems::autostartFolder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // access() asks the system whether writing is really barred, instead of relying on the mode
    // bits just set.
    if (access(folder.toLocal8Bit().constData(), W_OK) == 0) {
        // Permissions do not hold for the superuser: a file where the folder should be does.
        QDir(folder).removeRecursively();
        writeFile(folder, "not a folder");
    }
    // Taken before the toggle and with hidden names, so that a temporary file left beside the
    // folder shows up as a difference.
    const QStringList before = QDir(QFileInfo(folder).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);

    {
        // The block ends the capture before the checks. Otherwise the qInfo() further down would
        // land in the collected lines instead of the test's output.
        LogCapture capture;
        LaunchAtLogin::toggle();
    }
    // Has to stop the test on failure, since the checks below read the first line by index.
    ASSERT_EQ(LogCapture::lines.size(), 1) << LogCapture::lines.join(u'\n').toStdString();
    EXPECT_TRUE(LogCapture::lines[0].startsWith(QStringLiteral("Run after login: "))) << LogCapture::lines[0].toStdString();
    EXPECT_GT(LogCapture::lines[0].size(), QStringLiteral("Run after login: ").size());
    EXPECT_EQ(items.status(), Status::notRegistered);
    EXPECT_EQ(QDir(QFileInfo(folder).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden), before);
    if (QFileInfo(folder).isDir()) {
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
    qInfo().noquote() << "logged:" << LogCapture::lines[0];
    EXPECT_TRUE(prefs.values.isEmpty());
}

TEST_F(LaunchAtLoginOnDisk, MigrationOfTheLegacyChoice)
{
    const QString helperEntry = entryPath(settings::legacyLoginHelperId() + QStringLiteral(".desktop"));
    struct Case {
        const char* name;
        // An empty optional means the key was never stored, which is a different case from a
        // stored value of the wrong type.
        std::optional<QJsonValue> stored;
        bool helperEntryAfter;
        Status after;
    } cases[] = {
        {"on", QJsonValue(true), false, Status::enabled},
        {"off", QJsonValue(false), true, Status::notRegistered},
        {"absent", std::nullopt, true, Status::notRegistered},
        {"not a Bool", QJsonValue(QStringLiteral("true")), true, Status::notRegistered},
    };
    for (const auto& c : cases) {
        reset();
        prefs.values = {};
        // The old helper's entry exists in every row, so its absence afterwards shows that
        // migrate() removed it, which only the "on" row expects.
        writeFile(helperEntry, "[Desktop Entry]\nType=Application\nExec=lofterin\n");
        if (c.stored)
            prefs.setValue(QStringLiteral("runAfterLogin"), *c.stored);

        LaunchAtLogin::migrate();
        // The old choice is used up whatever it held. The text "true" is not taken for a Bool: it
        // is dropped without registering anything.
        EXPECT_FALSE(prefs.contains(QStringLiteral("runAfterLogin"))) << c.name;
        EXPECT_EQ(QFile::exists(helperEntry), c.helperEntryAfter) << c.name;
        EXPECT_EQ(items.status(), c.after) << c.name;
        EXPECT_TRUE(LogCapture::lines.isEmpty()) << c.name;
    }
}

TEST_F(LaunchAtLoginOnDisk, HelperIdentifierNamesNothingOutsideTheAutostartFolder)
{
    // The identifier is a setting: one that climbs out of the folder is refused.
    const QString outside = QFileInfo(XdgLoginItems::autostartFolder()).absolutePath() + QStringLiteral("/velmora.desktop");
    writeFile(outside, "[Desktop Entry]\n");
    // With the suffix appended this would resolve to the file written above, one level over the
    // autostart folder.
    prefs.setString(QStringLiteral("legacyLoginHelperId"), QStringLiteral("../velmora"));
    prefs.setBoolean(QStringLiteral("runAfterLogin"), true);
    LaunchAtLogin::migrate();
    EXPECT_TRUE(QFile::exists(outside));
    // Refusing the identifier only skips the helper's removal; the user's choice is still carried
    // over.
    EXPECT_EQ(items.status(), Status::enabled);
    EXPECT_FALSE(prefs.contains(QStringLiteral("runAfterLogin")));
    QFile::remove(outside);

    // The whole text must be a plain name: not one with a line break after it.
    const QString trailing = entryPath(QStringLiteral("lofterin\n.desktop"));
    // A dollar anchor in a regular expression also matches before a final line break, so a check
    // built on it would let this name through and delete the file.
    writeFile(trailing, "[Desktop Entry]\n");
    prefs.setString(QStringLiteral("legacyLoginHelperId"), QStringLiteral("lofterin\n"));
    prefs.setBoolean(QStringLiteral("runAfterLogin"), true);
    LaunchAtLogin::migrate();
    EXPECT_TRUE(QFile::exists(trailing));
    EXPECT_FALSE(prefs.contains(QStringLiteral("runAfterLogin")));
    QFile::remove(trailing);
}

// What the desktop never reports here, but the login-item service may.
TEST(LaunchAtLoginRequests, ExactRequestsPerStatus)
{
    struct Case {
        const char* name;
        Status before;
        Status afterRegister;
        // The complete list in order, so a superfluous request fails the test as much as a missing
        // one. Approval leads to the settings only after registering, whether the status was there
        // before or appears with the request.
        QStringList calls;
    } cases[] = {
        {"enabled", Status::enabled, Status::enabled, {QStringLiteral("unregister")}},
        {"not registered", Status::notRegistered, Status::enabled, {QStringLiteral("register")}},
        {"not found", Status::notFound, Status::enabled, {QStringLiteral("register")}},
        {"requires approval", Status::requiresApproval, Status::requiresApproval,
         {QStringLiteral("register"), QStringLiteral("openSettings")}},
        {"becomes approval", Status::notRegistered, Status::requiresApproval,
         {QStringLiteral("register"), QStringLiteral("openSettings")}},
    };
    for (const auto& c : cases) {
        test::FakePreferences prefs;
        test::FakeLoginItems items;
        items.current = c.before;
        items.statusAfterRegister = c.afterRegister;
        LaunchAtLogin::toggle();
        EXPECT_EQ(items.calls, c.calls) << c.name;
    }
}

TEST(LaunchAtLoginRequests, MigrationRequestsOnlyForAnOldChoiceThatWasOn)
{
    test::FakePreferences prefs;
    test::FakeLoginItems items;
    // Even with this set, the old choice is dropped after the first attempt, so the second
    // migrate() adds no calls.
    items.failWith = QStringLiteral("refused");
    prefs.setBoolean(QStringLiteral("runAfterLogin"), true);
    LogCapture::lines.clear();
    {
        LogCapture capture;
        LaunchAtLogin::migrate();
        // The next start finds nothing to do.
        LaunchAtLogin::migrate();
    }
    // The helper goes before the program registers itself.
    EXPECT_EQ(items.calls, (QStringList{QStringLiteral("unregisterHelper app.velmora.Lofterin"), QStringLiteral("register")}));
    EXPECT_FALSE(prefs.contains(QStringLiteral("runAfterLogin")));
    EXPECT_TRUE(LogCapture::lines.isEmpty());
}

} // namespace
