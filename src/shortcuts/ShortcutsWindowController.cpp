// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcuts/ShortcutsWindowController.h"

#include "platform/AlertSound.h"
#include "platform/Log.h"
#include "platform/Strings.h"

#include <QPointer>

namespace velmora {

using platform::AlertSound;
using platform::DesktopShortcuts;
using platform::Strings;

namespace {

std::size_t indexOf(HotKeyAction action) { return action == HotKeyAction::togglePlayback ? 0 : 1; }

} // namespace

ShortcutsWindowController::ShortcutsWindowController(HotKeyCenter& hotKeys, QObject* parent)
    : QObject(parent), m_center(&hotKeys)
{
    m_offer = DesktopShortcuts::shared().offer();
    platform::ShortcutsWindow::Content content = makeShortcutsContent(hotKeys);
    content.note = makeDesktopNote();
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
        recorder->onChange = [center, action, controller = QPointer<ShortcutsWindowController>(this)](
                                 const std::optional<KeyCombo>& combo) {
            if (!center || !center->setCombo(combo, action))
                return false;
            if (controller)
                controller->comboChanged(action);
            return true;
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

void ShortcutsWindowController::showWindow()
{
    // The desktop may have changed since (the portal came or went, the user
    // removed our entries in the desktop's settings).
    m_offer = DesktopShortcuts::shared().offer();
    refreshDesktopNote();
    m_window->showAndActivate();
}

QString ShortcutsWindowController::desktopShortcutId(HotKeyAction action)
{
    return action == HotKeyAction::togglePlayback ? QStringLiteral("velmora-toggle") : QStringLiteral("velmora-menu");
}

QString ShortcutsWindowController::subcommand(HotKeyAction action)
{
    return action == HotKeyAction::togglePlayback ? QStringLiteral("toggle") : QStringLiteral("menu");
}

bool ShortcutsWindowController::desktopShortcutsAdded() const
{
    if (m_offer != DesktopShortcuts::Offer::customShortcuts)
        return false;
    DesktopShortcuts& desktop = DesktopShortcuts::shared();
    for (HotKeyAction action : allHotKeyActions) {
        if (desktop.hasCustomShortcut(desktopShortcutId(action)))
            return true;
    }
    return false;
}

platform::ShortcutsWindow::DesktopNote ShortcutsWindowController::makeDesktopNote()
{
    platform::ShortcutsWindow::DesktopNote note;
    switch (m_offer) {
    case DesktopShortcuts::Offer::none:
        return note;
    case DesktopShortcuts::Offer::customShortcuts: {
        //: Under the shortcut rows on GNOME, which does not let programs take global shortcuts; the button under it adds them to GNOME's keyboard settings
        //% "This desktop does not let programs take global shortcuts, but GNOME's keyboard settings can run Velmora's commands on these keys."
        note.text = qtTrId("shortcut.desktop.gnome");
        if (desktopShortcutsAdded()) {
            //: The button after it added the shortcuts to GNOME's keyboard settings (they follow every change made in this window)
            //% "Added to GNOME Keyboard Shortcuts"
            note.buttonTitle = qtTrId("shortcut.desktop.gnome.added");
            note.buttonEnabled = false;
        } else {
            //: Button that adds the recorded shortcuts to GNOME's keyboard settings as custom shortcuts
            //% "Add to GNOME Keyboard Shortcuts"
            note.buttonTitle = qtTrId("shortcut.desktop.gnome.add");
            note.buttonEnabled = false;
            for (HotKeyAction action : allHotKeyActions)
                note.buttonEnabled = note.buttonEnabled || (m_center && m_center->combo(action));
        }
        note.onButton = [controller = QPointer<ShortcutsWindowController>(this)] {
            if (controller)
                controller->addDesktopShortcuts();
        };
        return note;
    }
    case DesktopShortcuts::Offer::commands:
        //: Under the shortcut rows on desktops that do not let programs take global shortcuts; the two commands follow
        //% "This desktop does not let programs take global shortcuts: bind these commands to keys in its own settings."
        note.text = qtTrId("shortcut.desktop.commands");
        for (HotKeyAction action : allHotKeyActions)
            note.commands.push_back({hotKeyActionTitle(action),
                                     DesktopShortcuts::shared().commandLine(subcommand(action))});
        //: Button beside a command that puts it on the clipboard
        //% "Copy"
        note.copyTitle = qtTrId("shortcut.desktop.copy");
        return note;
    }
    return note;
}

void ShortcutsWindowController::refreshDesktopNote() { m_window->showDesktopNote(makeDesktopNote()); }

bool ShortcutsWindowController::writeDesktopShortcut(HotKeyAction action)
{
    DesktopShortcuts& desktop = DesktopShortcuts::shared();
    const QString id = desktopShortcutId(action);
    const std::optional<KeyCombo> combo = m_center ? m_center->combo(action) : std::nullopt;
    if (!combo)
        return desktop.removeCustomShortcut(id);
    return desktop.setCustomShortcut(id, hotKeyActionTitle(action), desktop.commandLine(subcommand(action)),
                                     combo->modifiers, combo->characters);
}

void ShortcutsWindowController::addDesktopShortcuts()
{
    if (m_offer != DesktopShortcuts::Offer::customShortcuts)
        return;
    bool written = true;
    for (HotKeyAction action : allHotKeyActions)
        written = writeDesktopShortcut(action) && written;
    if (!written)
        AlertSound::shared().beep();
    else
        qCInfo(lcVelmora) << "The shortcuts are in the desktop's keyboard settings now";
    refreshDesktopNote();
}

void ShortcutsWindowController::comboChanged(HotKeyAction action)
{
    if (m_offer != DesktopShortcuts::Offer::customShortcuts)
        return;
    if (desktopShortcutsAdded() && !writeDesktopShortcut(action))
        AlertSound::shared().beep();
    refreshDesktopNote();
}

void ShortcutsWindowController::windowWillClose()
{
    m_window->clearFirstResponder();
}

} // namespace velmora
