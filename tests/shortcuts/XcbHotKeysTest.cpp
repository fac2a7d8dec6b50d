// SPDX-License-Identifier: GPL-3.0-or-later
// Global hot keys on the session's real X server (Xvfb): grabs, refusals when
// another client holds a combination, presses typed with xdotool.
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "shortcuts/HotKeyCenter.h"

#include "support/EventLoop.h"
#include "support/FakePreferences.h"
#include "support/XClient.h"

#include <QProcess>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace velmora {
namespace {

using platform::HotKeys;
using platform::ScopedService;
using platform::linux_::XcbHotKeys;

// X key codes of the US layout on an evdev server, and the usual modifier bits.
constexpr quint8 xKeyP = 33;
constexpr quint8 xKeyQ = 24;
constexpr quint16 xControl = XCB_MOD_MASK_CONTROL;
constexpr quint16 xAlt = XCB_MOD_MASK_1;
constexpr quint16 xLock = XCB_MOD_MASK_LOCK;

const KeyCombo ctrlAltP{35, modifier::control | modifier::option, QStringLiteral("p")};
const KeyCombo ctrlAltQ{12, modifier::control | modifier::option, QStringLiteral("q")};

using test::xdotool;
// Another X client: what a second application grabbing keys looks like.
using OtherClient = test::XClient;

class XcbHotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        keys = std::make_unique<XcbHotKeys>();
        ASSERT_TRUE(keys->isAvailable());
        scoped = std::make_unique<ScopedService<HotKeys>>(*keys);
        center.onHotKey = [this](HotKeyAction action) { pressed.push_back(action); };
        center.loadAndRegister();
        // Whatever the locks, the witness key reaches the witness.
        witness = std::make_unique<test::KeyWitness>();
        ASSERT_TRUE(witness->isReady());
    }

    // Types the keys and waits until the X server has delivered what it will.
    std::vector<HotKeyAction> type(const QString& keysToType, bool expectPress = true)
    {
        pressed.clear();
        EXPECT_TRUE(xdotool({QStringLiteral("key"), keysToType}));
        if (expectPress)
            test::waitUntil([this] { return !pressed.empty(); }, 5000);
        EXPECT_TRUE(witness->delivered());
        return pressed;
    }

    test::FakePreferences prefs;
    std::unique_ptr<XcbHotKeys> keys;
    std::unique_ptr<ScopedService<HotKeys>> scoped;
    HotKeyCenter center;
    std::vector<HotKeyAction> pressed;
    std::unique_ptr<test::KeyWitness> witness;
};

TEST_F(XcbHotKeysTest, RegisteredComboPressedOnceReachesOnHotKeyOnce)
{
    ASSERT_TRUE(center.setCombo(ctrlAltP, HotKeyAction::showMenu));
    EXPECT_EQ(type(QStringLiteral("ctrl+alt+p")), std::vector<HotKeyAction>{HotKeyAction::showMenu});

    // Other modifiers make another combination, which is not ours.
    EXPECT_TRUE(type(QStringLiteral("ctrl+alt+shift+p"), false).empty());
    EXPECT_TRUE(type(QStringLiteral("ctrl+p"), false).empty());
}

TEST_F(XcbHotKeysTest, HoldingTheComboFiresOnceAndLeavesTheKeyboardFree)
{
    ASSERT_TRUE(center.setCombo(ctrlAltP, HotKeyAction::showMenu));
    OtherClient menu;
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl+alt+p")}));
    ASSERT_TRUE(test::waitUntil([this] { return !pressed.empty(); }, 5000));
    // While the keys are still down, the menu the press opens can grab the keyboard.
    EXPECT_TRUE(menu.canGrabKeyboard());
    // Held on purpose past the server's auto-repeat delay (660 ms): the time
    // itself is what the test makes.
    test::spin(1200);
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl+alt+p")}));
    ASSERT_TRUE(witness->delivered());
    EXPECT_EQ(pressed, std::vector<HotKeyAction>{HotKeyAction::showMenu});

    // Released and pressed again: a new press.
    EXPECT_EQ(type(QStringLiteral("ctrl+alt+p")), std::vector<HotKeyAction>{HotKeyAction::showMenu});
}

TEST_F(XcbHotKeysTest, CapsLockAndNumLockDoNotMatter)
{
    ASSERT_TRUE(center.setCombo(ctrlAltP, HotKeyAction::togglePlayback));
    for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
        SCOPED_TRACE(lock);
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QString::fromLatin1(lock)}));
        EXPECT_EQ(type(QStringLiteral("ctrl+alt+p")), std::vector<HotKeyAction>{HotKeyAction::togglePlayback});
    }
    // Both locks on at once, then both off again.
    EXPECT_EQ(type(QStringLiteral("ctrl+alt+p")), std::vector<HotKeyAction>{HotKeyAction::togglePlayback});
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")}));
}

TEST_F(XcbHotKeysTest, ComboHeldByAnotherClientIsRefusedAndThePreviousOneStillWorks)
{
    OtherClient other;
    ASSERT_TRUE(other.grab(xKeyQ, xControl | xAlt));
    ASSERT_TRUE(center.setCombo(ctrlAltP, HotKeyAction::togglePlayback));

    EXPECT_FALSE(center.setCombo(ctrlAltQ, HotKeyAction::togglePlayback));
    ASSERT_TRUE(center.combo(HotKeyAction::togglePlayback));
    EXPECT_EQ(*center.combo(HotKeyAction::togglePlayback), ctrlAltP);
    EXPECT_EQ(type(QStringLiteral("ctrl+alt+p")), std::vector<HotKeyAction>{HotKeyAction::togglePlayback});

    // Only the plain variant was taken elsewhere: the lock variants that our
    // refused grab had got were given back.
    EXPECT_TRUE(other.grab(xKeyQ, xControl | xAlt | xLock));
}

TEST_F(XcbHotKeysTest, ClearingAndSuspendingReleaseTheGrab)
{
    OtherClient other;
    ASSERT_TRUE(center.setCombo(ctrlAltP, HotKeyAction::togglePlayback));
    EXPECT_FALSE(other.grab(xKeyP, xControl | xAlt));

    center.setSuspended(true);
    EXPECT_TRUE(type(QStringLiteral("ctrl+alt+p"), false).empty());
    center.setSuspended(false);
    EXPECT_EQ(type(QStringLiteral("ctrl+alt+p")), std::vector<HotKeyAction>{HotKeyAction::togglePlayback});

    ASSERT_TRUE(center.setCombo(std::nullopt, HotKeyAction::togglePlayback));
    EXPECT_TRUE(other.grab(xKeyP, xControl | xAlt));
}

TEST_F(XcbHotKeysTest, CharactersAreTheUnshiftedLevelOfTheLayout)
{
    struct Case {
        qint64 keyCode;
        QString characters;
    } cases[] = {
        {0, QStringLiteral("a")},      {35, QStringLiteral("p")},  {18, QStringLiteral("1")},
        {27, QStringLiteral("-")},     {49, QStringLiteral(" ")},  {36, QStringLiteral("\r")},
        {53, QStringLiteral("\x1b")},  {96, QStringLiteral("F5")}, {123, QStringLiteral("Left")},
        {9999, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys->characters(c.keyCode), c.characters) << c.keyCode;
}

TEST_F(XcbHotKeysTest, KeysWithoutAnXKeyAreRefused)
{
    EXPECT_FALSE(keys->registerHotKey(63, 0x100, {HotKeyCenter::hotKeySignature, 1})); // fn has no PC key
    EXPECT_FALSE(keys->registerHotKey(0xffffffff, 0x100, {HotKeyCenter::hotKeySignature, 1}));
}

int loggedLines = 0;
QString lastLine;
void countMessages(QtMsgType, const QMessageLogContext&, const QString& message)
{
    ++loggedLines;
    lastLine = message;
}

TEST(XcbHotKeysWithoutX11Test, EveryRegistrationIsRefusedWithOneLogLine)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    loggedLines = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countMessages);
    {
        XcbHotKeys keys;
        EXPECT_FALSE(keys.isAvailable());
        EXPECT_FALSE(keys.registerHotKey(35, 0x100, {HotKeyCenter::hotKeySignature, 1}));
        EXPECT_FALSE(keys.registerHotKey(96, 0, {HotKeyCenter::hotKeySignature, 2}));
        EXPECT_TRUE(keys.characters(35).isEmpty());
        keys.unregisterHotKey(1);
    }
    qInstallMessageHandler(previous);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    EXPECT_EQ(loggedLines, 1);
    EXPECT_TRUE(lastLine.contains(QStringLiteral("no X11 display"))) << lastLine.toStdString();
}

TEST(XcbHotKeysLostDisplayTest, AfterTheServerGoesEveryRegistrationIsRefused)
{
    // An X server of our own, to be killed under the service.
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                        QStringLiteral("tcp")});
    if (!xvfb.waitForStarted(5000))
        GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(test::waitUntil([&] { return xvfb.canReadLine(); }, 10000));
    const QByteArray display = ':' + xvfb.readLine().trimmed();

    loggedLines = 0;
    lastLine.clear();
    XcbHotKeys keys(display);
    ASSERT_TRUE(keys.isAvailable());
    ASSERT_TRUE(keys.registerHotKey(35, 0x1800, {HotKeyCenter::hotKeySignature, 1}));

    const QtMessageHandler previous = qInstallMessageHandler(countMessages);
    xvfb.terminate(); // lets it remove its lock file
    xvfb.waitForFinished(5000);
    test::waitUntil([&] { return !keys.isAvailable(); }, 5000);
    qInstallMessageHandler(previous);

    EXPECT_FALSE(keys.isAvailable());
    EXPECT_EQ(loggedLines, 1);
    EXPECT_TRUE(lastLine.contains(QStringLiteral("lost"))) << lastLine.toStdString();
    EXPECT_FALSE(keys.registerHotKey(31, 0x1800, {HotKeyCenter::hotKeySignature, 2}));
    EXPECT_TRUE(keys.characters(35).isEmpty());
}

} // namespace
} // namespace velmora
