// SPDX-License-Identifier: GPL-3.0-or-later
// The Keyboard Shortcuts window on the session's X server: real clicks and key
// presses (xdotool) into the real window, real global hot keys behind it.
#include "platform/linux/hotkeys/XcbHotKeys.h"
#include "shortcuts/ShortcutsWindowController.h"

#include "support/AccessibilityBus.h"
#include "support/EventLoop.h"
#include "platform/Strings.h"
#include "support/FakeAlertSound.h"
#include "support/FakeHotKeys.h"
#include "support/FakePreferences.h"
#include "support/Painting.h"
#include "support/XClient.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmora {
namespace {

using platform::HotKeys;
using platform::ScopedService;
using platform::linux_::XcbHotKeys;

using test::xdotool;

class ShortcutsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs an X display";
        keys = std::make_unique<XcbHotKeys>();
        scoped = std::make_unique<ScopedService<HotKeys>>(*keys);
        center = std::make_unique<HotKeyCenter>();
        center->onHotKey = [this](HotKeyAction action) { pressed.push_back(action); };
        center->loadAndRegister();
        controller = std::make_unique<ShortcutsWindowController>(*center);
        // As the application names itself (Qt would add the name to titles).
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
        controller->showWindow();
        window = findWindow();
        ASSERT_TRUE(window);
        ASSERT_TRUE(test::waitUntil([this] { return window->isActiveWindow(); }));
        toggle = window->findChild<QPushButton*>(QStringLiteral("recorder.togglePlayback"));
        open = window->findChild<QPushButton*>(QStringLiteral("recorder.showMenu"));
        ASSERT_TRUE(toggle && open);
        witness = std::make_unique<test::KeyWitness>();
        ASSERT_TRUE(witness->isReady());
    }

    void TearDown() override
    {
        controller.reset();
        center.reset();
    }

    static QWidget* findWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("shortcutsWindow"))
                return widget;
        }
        return nullptr;
    }

    void click(QPushButton* button)
    {
        const QPoint at = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")}));
        const HotKeyAction action = button == toggle ? HotKeyAction::togglePlayback : HotKeyAction::showMenu;
        ASSERT_TRUE(test::waitUntil([&] { return controller->recorder(action).isRecording(); }));
    }

    // Types keys into the window and lets it handle them: the witness has its
    // key typed afterwards once the hot keys' connection was sent all of these,
    // and Qt has handled what the window was sent before a later mark.
    void type(const QString& keysToType)
    {
        ASSERT_TRUE(xdotool({QStringLiteral("key"), keysToType}));
        ASSERT_TRUE(witness->delivered()) << keysToType.toStdString();
        ASSERT_TRUE(test::QtXEvents().handled(xcb_window_t(window->winId())));
    }

    bool recording() const
    {
        return controller->recorder(HotKeyAction::togglePlayback).isRecording() ||
               controller->recorder(HotKeyAction::showMenu).isRecording();
    }

    void saveScreenshot(const QString& name)
    {
        const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/artifacts");
        QDir().mkpath(dir);
        // Painted and on the server before the server is asked for the pixels.
        window->repaint();
        const QPixmap shot = window->screen()->grabWindow(window->winId());
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(dir + QLatin1Char('/') + name));
    }

    test::FakePreferences prefs;
    test::FakeAlertSound alert;
    std::unique_ptr<XcbHotKeys> keys;
    std::unique_ptr<ScopedService<HotKeys>> scoped;
    std::unique_ptr<HotKeyCenter> center;
    std::unique_ptr<ShortcutsWindowController> controller;
    std::vector<HotKeyAction> pressed;
    QWidget* window = nullptr;
    QPushButton* toggle = nullptr;
    QPushButton* open = nullptr;
    std::unique_ptr<test::KeyWitness> witness;
};

TEST_F(ShortcutsWindowTest, RecordsReplacesAndClearsWithTheKeyboard)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keyboard Shortcuts"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("label.togglePlayback"))->text(),
              QStringLiteral("Toggle radio stream"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("label.showMenu"))->text(), QStringLiteral("Open Velmora"));
    EXPECT_EQ(toggle->text(), QStringLiteral("Record shortcut"));
    EXPECT_GE(toggle->width(), 170);
    EXPECT_EQ(open->width(), toggle->width());

    click(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("Waiting for a key combo"));
    EXPECT_TRUE(center->interceptor);

    // Shift with a letter is no shortcut: a beep, and recording goes on.
    type(QStringLiteral("shift+a"));
    EXPECT_EQ(alert.beeps, 1);
    EXPECT_TRUE(recording());

    // A function key alone is.
    type(QStringLiteral("F5"));
    EXPECT_FALSE(recording());
    EXPECT_EQ(toggle->text(), QStringLiteral("F5"));
    ASSERT_TRUE(center->combo(HotKeyAction::togglePlayback));
    EXPECT_EQ(center->combo(HotKeyAction::togglePlayback)->keyCode, 96);
    EXPECT_FALSE(center->interceptor);
    EXPECT_TRUE(prefs.values.contains(QStringLiteral("hotKey.togglePlayback")));

    // Escape ends recording and keeps the combo.
    click(toggle);
    type(QStringLiteral("Escape"));
    EXPECT_FALSE(recording());
    EXPECT_EQ(toggle->text(), QStringLiteral("F5"));
    EXPECT_EQ(center->combo(HotKeyAction::togglePlayback)->keyCode, 96);

    // Backspace (Delete) alone clears the shortcut.
    click(toggle);
    type(QStringLiteral("BackSpace"));
    EXPECT_FALSE(recording());
    EXPECT_EQ(toggle->text(), QStringLiteral("Record shortcut"));
    EXPECT_FALSE(center->combo(HotKeyAction::togglePlayback));
    EXPECT_FALSE(prefs.values.contains(QStringLiteral("hotKey.togglePlayback")));

    // With Super it is an ordinary key.
    click(toggle);
    type(QStringLiteral("super+BackSpace"));
    EXPECT_FALSE(recording());
    EXPECT_EQ(toggle->text(), QStringLiteral("Super+Backspace"));
    ASSERT_TRUE(center->combo(HotKeyAction::togglePlayback));
    EXPECT_EQ(center->combo(HotKeyAction::togglePlayback)->keyCode, 51);
    EXPECT_EQ(center->combo(HotKeyAction::togglePlayback)->modifiers, modifier::command);
    EXPECT_EQ(alert.beeps, 1);
    EXPECT_TRUE(pressed.empty());

    saveScreenshot(QStringLiteral("shortcuts-window.png"));
}

TEST_F(ShortcutsWindowTest, TheOtherActionsComboIsRefused)
{
    click(toggle);
    type(QStringLiteral("ctrl+alt+p"));
    ASSERT_EQ(toggle->text(), QStringLiteral("Ctrl+Alt+P"));

    click(open);
    // The combo is now a global hot key: the press reaches the interceptor,
    // which offers it for showMenu, and the center refuses it.
    type(QStringLiteral("ctrl+alt+p"));
    EXPECT_EQ(alert.beeps, 1);
    EXPECT_TRUE(controller->recorder(HotKeyAction::showMenu).isRecording());
    EXPECT_FALSE(center->combo(HotKeyAction::showMenu));
    EXPECT_FALSE(prefs.values.contains(QStringLiteral("hotKey.showMenu")));
    EXPECT_TRUE(pressed.empty());

    type(QStringLiteral("ctrl+alt+o"));
    EXPECT_EQ(open->text(), QStringLiteral("Ctrl+Alt+O"));
    saveScreenshot(QStringLiteral("shortcuts-window-both.png"));
}

TEST_F(ShortcutsWindowTest, PressingTheRecordersOwnHotKeyEndsRecordingWithoutToggling)
{
    click(toggle);
    type(QStringLiteral("ctrl+alt+p"));
    ASSERT_TRUE(center->combo(HotKeyAction::togglePlayback));

    click(toggle);
    type(QStringLiteral("ctrl+alt+p"));
    EXPECT_FALSE(recording());
    EXPECT_EQ(toggle->text(), QStringLiteral("Ctrl+Alt+P"));
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(alert.beeps, 0);

    // Not recording: the hot key works as usual. The hot keys tell a repeat
    // from a new press by polling the key every 25 ms of real time; a person
    // never presses again that fast, so neither does the test.
    test::spin(100);
    type(QStringLiteral("ctrl+alt+p"));
    EXPECT_EQ(pressed, std::vector<HotKeyAction>{HotKeyAction::togglePlayback});
}

TEST_F(ShortcutsWindowTest, StartingAnotherRecorderStopsTheFirst)
{
    click(toggle);
    click(open);
    EXPECT_FALSE(controller->recorder(HotKeyAction::togglePlayback).isRecording());
    EXPECT_TRUE(controller->recorder(HotKeyAction::showMenu).isRecording());
    EXPECT_EQ(toggle->text(), QStringLiteral("Record shortcut"));
    type(QStringLiteral("F6"));
    EXPECT_EQ(open->text(), QStringLiteral("F6"));
    EXPECT_FALSE(center->combo(HotKeyAction::togglePlayback));
}

TEST_F(ShortcutsWindowTest, ClosingStopsRecordingAndReopeningKeepsThePlace)
{
    window->move(window->pos() + QPoint(40, 30));
    ASSERT_TRUE(test::waitUntil([this] { return window->windowHandle()->isExposed(); }));
    const QPoint movedTo = window->pos();
    click(toggle);

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(recording());
    EXPECT_FALSE(center->interceptor);
    EXPECT_EQ(toggle->text(), QStringLiteral("Record shortcut"));

    controller->showWindow();
    EXPECT_EQ(findWindow(), window);
    ASSERT_TRUE(test::waitUntil([this] { return window->isActiveWindow(); }));
    EXPECT_EQ(window->pos(), movedTo);
    EXPECT_FALSE(recording());
}

TEST_F(ShortcutsWindowTest, WindowShortcutsDoNotFireWhileRecording)
{
    int fired = 0;
    auto* action = new QAction(window);
    action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    window->addAction(action);

    type(QStringLiteral("ctrl+q"));
    ASSERT_EQ(fired, 1);

    click(toggle);
    type(QStringLiteral("ctrl+q"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(toggle->text(), QStringLiteral("Ctrl+Q"));

    // Now a global shortcut: it goes to the hot key, not to the window.
    type(QStringLiteral("ctrl+q"));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(pressed, std::vector<HotKeyAction>{HotKeyAction::togglePlayback});
}

// The window manager reads the title from _NET_WM_NAME (and WM_NAME): the
// window's localised title, with nothing added to it.
TEST_F(ShortcutsWindowTest, TheWindowManagerSeesExactlyTheTitle)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    const QString lines = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    EXPECT_EQ(lines.toStdString(), "_NET_WM_NAME(UTF8_STRING) = \"Keyboard Shortcuts\"\n"
                                   "WM_NAME(STRING) = \"Keyboard Shortcuts\"");
}

// A screen reader finds the window and names each button by its row, reading
// what the button shows as its description, also after a change.
TEST_F(ShortcutsWindowTest, ButtonsAreReadOverAtSpi)
{
    test::AccessibilityBus bus;
    ASSERT_TRUE(bus.start()) << bus.error().toStdString();
    auto buttonNamed = [&](const QString& name) {
        const QJsonValue app = bus.dump();
        const QJsonValue frame = test::findAccessible(app, QStringLiteral("frame"), QStringLiteral("Keyboard Shortcuts"));
        EXPECT_TRUE(frame.isObject()) << bus.error().toStdString();
        return test::findAccessible(frame, QStringLiteral("push button"), name).toObject();
    };
    QJsonObject button = buttonNamed(QStringLiteral("Toggle radio stream"));
    EXPECT_EQ(button.value(QLatin1String("description")).toString(), QStringLiteral("Record shortcut"));
    EXPECT_TRUE(test::hasState(button, QStringLiteral("focusable")));
    button = buttonNamed(QStringLiteral("Open Velmora"));
    EXPECT_EQ(button.value(QLatin1String("description")).toString(), QStringLiteral("Record shortcut"));

    click(toggle);
    type(QStringLiteral("ctrl+alt+p"));
    ASSERT_EQ(toggle->text(), QStringLiteral("Ctrl+Alt+P"));
    button = buttonNamed(QStringLiteral("Toggle radio stream"));
    EXPECT_EQ(button.value(QLatin1String("description")).toString(), QStringLiteral("Ctrl+Alt+P"));
}

// In every language each recorder shows its whole title in every state: the
// buttons (all as wide as the widest) and the window grow to fit.
TEST(ShortcutsWindowLanguages, EveryRecorderTitleFitsItsButton)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        GTEST_SKIP() << "needs an X display";
    test::FakePreferences prefs;
    test::FakeAlertSound alert;
    const KeyCombo longest{111, modifier::all, QStringLiteral("F12")};
    for (const char* language : {"en", "sk", "cs"}) {
        platform::Strings::setLanguage(QString::fromLatin1(language));
        prefs.values = QJsonObject(); // no combos yet
        test::FakeHotKeys keys;
        HotKeyCenter center;
        center.loadAndRegister();
        ShortcutsWindowController controller(center);
        controller.showWindow();
        QWidget* window = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("shortcutsWindow") && widget->isVisible())
                window = widget;
        }
        ASSERT_TRUE(window) << language;
        ASSERT_TRUE(test::waitUntil([&] { return window->windowHandle()->isExposed(); }));

        auto fits = [&](HotKeyAction action, const char* state) {
            window->layout()->activate();
            auto* button = window->findChild<QPushButton*>(QStringLiteral("recorder.") + rawValue(action));
            ASSERT_TRUE(button);
            const QString title = controller.recorder(action).title();
            // What the style leaves the label, against what the text needs.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(title), label.width())
                << language << ", " << state << ": \"" << title.toStdString() << "\" in " << button->width();
            EXPECT_TRUE(window->rect().contains(button->geometry())) << language << ", " << state;
            for (HotKeyAction other : allHotKeyActions)
                EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("recorder.") + rawValue(other))->width(),
                          button->width())
                    << language << ", " << state;
        };
        for (HotKeyAction action : allHotKeyActions) {
            ShortcutRecorder& recorder = controller.recorder(action);
            fits(action, "empty");
            recorder.startRecording();
            fits(action, "recording");
            if (action == HotKeyAction::togglePlayback && !std::strcmp(language, "sk")) {
                const QString dir = QStringLiteral(VELMORA_BINARY_DIR "/artifacts");
                QDir().mkpath(dir);
                ASSERT_TRUE(test::paintShownWindows()); // the new title painted
                EXPECT_TRUE(window->screen()->grabWindow(window->winId())
                                .save(dir + QStringLiteral("/shortcuts-window-sk-recording.png")));
            }
            recorder.acceptCombo(action == HotKeyAction::togglePlayback
                                     ? longest
                                     : KeyCombo{96, modifier::control | modifier::shift, QStringLiteral("F5")});
            fits(action, "with a combo");
            // The desktop's own text for the trigger, as long as it may be.
            recorder.desktopTrigger = QString(64, QLatin1Char('W'));
            recorder.updateTitle();
            fits(action, "with the desktop's trigger");
            recorder.desktopTrigger.clear();
            recorder.updateTitle();
        }
        EXPECT_EQ(alert.beeps, 0) << language;
    }
    platform::Strings::setLanguage({});
}

} // namespace
} // namespace velmora
