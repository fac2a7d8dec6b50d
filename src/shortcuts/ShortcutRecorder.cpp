// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcuts/ShortcutRecorder.h"

#include "platform/AlertSound.h"

namespace velmora {

using platform::AlertSound;

ShortcutRecorder::ShortcutRecorder(std::optional<KeyCombo> initial, QObject* parent)
    : QObject(parent), combo(std::move(initial))
{
}

void ShortcutRecorder::setRecording(bool recording)
{
    const bool changed = recording != m_recording;
    m_recording = recording;
    updateTitle();
    if (changed) {
        if (const auto report = onRecordingChange)
            report(recording);
    }
}

namespace {

QString recordingTitle()
{
    //: Button title while it waits for the user to press the new shortcut
    //% "Waiting for a key combo"
    return qtTrId("shortcut.recording");
}

QString emptyTitle()
{
    //: Button that has no shortcut yet; clicking it starts recording one
    //% "Record shortcut"
    return qtTrId("shortcut.record");
}

} // namespace

QString ShortcutRecorder::title() const
{
    if (m_recording)
        return recordingTitle();
    if (combo)
        return desktopTrigger.isEmpty() ? combo->displayString() : desktopTrigger;
    return emptyTitle();
}

QStringList ShortcutRecorder::stateTitles() const { return {emptyTitle(), recordingTitle()}; }

void ShortcutRecorder::updateTitle()
{
    if (m_view)
        m_view->showTitle(title());
}

void ShortcutRecorder::startRecording()
{
    if (m_view)
        m_view->makeFirstResponder();
    setRecording(true);
}

bool ShortcutRecorder::resignFirstResponder()
{
    setRecording(false);
    return true;
}

void ShortcutRecorder::acceptCombo(const std::optional<KeyCombo>& offered)
{
    if (const auto accept = onChange) {
        if (!accept(offered)) {
            AlertSound::shared().beep();
            return;
        }
    }
    combo = offered;
    setRecording(false);
}

void ShortcutRecorder::recordKeyEvent(const KeyPress& event)
{
    const quint64 modifiers = event.modifiers & modifier::all;
    if (!modifiers) {
        if (event.keyCode == keycode::deleteKey || event.keyCode == keycode::forwardDelete) {
            acceptCombo(std::nullopt);
            return;
        }
        if (event.keyCode == keycode::escape) {
            setRecording(false);
            return;
        }
    }
    // Without control, option or command only F1–F20 are safe to take over:
    // anything else would swallow the user's typing everywhere.
    if (!(modifiers & (modifier::control | modifier::option | modifier::command)) &&
        !functionKeyCodes().contains(event.keyCode)) {
        AlertSound::shared().beep();
        return;
    }
    if (event.characters.isEmpty()) {
        AlertSound::shared().beep();
        return;
    }
    acceptCombo(KeyCombo{event.keyCode, modifiers, event.characters});
}

} // namespace velmora
