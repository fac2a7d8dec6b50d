#include "shortcuts/ShortcutsWindowController.h"

#include "platform/AlertSound.h"
#include "platform/Strings.h"

#include <QPointer>

namespace velmora {

using platform::AlertSound;
using platform::Strings;

namespace {

std::size_t indexOf(HotKeyAction action) { return action == HotKeyAction::togglePlayback ? 0 : 1; }

} // namespace

ShortcutsWindowController::ShortcutsWindowController(HotKeyCenter& hotKeys, QObject* parent) : QObject(parent)
{
    platform::ShortcutsWindow::Content content = makeShortcutsContent(hotKeys);
    content.title = title();
    content.onWillClose = [controller = QPointer<ShortcutsWindowController>(this)] {
        if (controller)
            controller->windowWillClose();
    };
    m_window = platform::ShortcutsWindow::create(std::move(content));
}

QString ShortcutsWindowController::title()
{
    //: Settings menu row that opens the window in which the global keyboard shortcuts are recorded (an ellipsis follows it), and that window's title
    //% "Keyboard Shortcuts"
    return qtTrId("keyboard.shortcuts");
}

ShortcutsWindowController::~ShortcutsWindowController()
{
    // The window goes first: its buttons refer to the recorders.
    m_window.reset();
}

platform::ShortcutsWindow::Content ShortcutsWindowController::makeShortcutsContent(HotKeyCenter& hotKeys)
{
    platform::ShortcutsWindow::Content content;
    QPointer<HotKeyCenter> center(&hotKeys);
    for (HotKeyAction action : allHotKeyActions) {
        auto* recorder = new ShortcutRecorder(hotKeys.combo(action), this);
        recorder->onChange = [center, action](const std::optional<KeyCombo>& combo) {
            return center && center->setCombo(combo, action);
        };
        recorder->onRecordingChange = [center, weak = QPointer<ShortcutRecorder>(recorder)](bool recording) {
            if (!center)
                return;
            if (recording) {
                center->interceptor = [weak](const KeyCombo& combo) {
                    if (weak)
                        weak->acceptCombo(combo);
                };
            } else {
                center->interceptor = nullptr;
            }
        };
        recorder->desktopTrigger = hotKeys.desktopTrigger(action);
        m_recorders[indexOf(action)] = recorder;
        content.rows.push_back({rawValue(action), hotKeyActionTitle(action), recorder});
    }
    //: How to record a shortcut: hint line under the shortcut buttons
    //% "Click a button and press the new shortcut: Ctrl, Alt or Super with a key, or F1–F20 alone or with Shift. Esc cancels, Backspace or Delete removes the shortcut."
    content.hint = qtTrId("shortcut.hint");

    // Desktops that confirm a shortcut later may refuse it after the recorder
    // took it, or trigger it by something else than what was recorded.
    auto recorderFor = [controller = QPointer<ShortcutsWindowController>(this)](HotKeyAction action) {
        return controller ? &controller->recorder(action) : nullptr;
    };
    hotKeys.onRefusal = [center, recorderFor](HotKeyAction action) {
        AlertSound::shared().beep();
        if (ShortcutRecorder* recorder = recorderFor(action); recorder && center) {
            recorder->combo = center->combo(action);
            recorder->updateTitle();
        }
    };
    hotKeys.onDesktopTriggerChange = [center, recorderFor](HotKeyAction action) {
        if (ShortcutRecorder* recorder = recorderFor(action); recorder && center) {
            recorder->desktopTrigger = center->desktopTrigger(action);
            recorder->updateTitle();
        }
    };
    return content;
}

ShortcutRecorder& ShortcutsWindowController::recorder(HotKeyAction action) { return *m_recorders[indexOf(action)]; }

void ShortcutsWindowController::showWindow() { m_window->showAndActivate(); }

void ShortcutsWindowController::windowWillClose()
{
    m_window->clearFirstResponder();
}

} // namespace velmora
