// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ShortcutsWindow.h"
#include "shortcuts/KeyCombo.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

using platform::KeyPress;
using ShortcutRecorderView = platform::ShortcutsWindow::RecorderView;

// The recording logic of one shortcut button: which key presses form a combo,
// what the button says, and when recording starts and ends. The button itself
// (a push button that forwards its clicks, key presses and focus changes here)
// is the view.
class ShortcutRecorder : public QObject, public platform::ShortcutsWindow::Recorder {
    Q_OBJECT
public:
    explicit ShortcutRecorder(std::optional<KeyCombo> combo, QObject* parent = nullptr);

    // Asked to accept a new combo (absent = clear); false means refused.
    std::function<bool(const std::optional<KeyCombo>&)> onChange;
    // Told when recording starts (true) or stops (false).
    std::function<void(bool)> onRecordingChange;

    // The combo the button shows, from the next title refresh on.
    std::optional<KeyCombo> combo;
    // Shown instead of the combo while the desktop triggers the shortcut by
    // something else (its own text for it); empty: the combo is shown.
    QString desktopTrigger;

    bool isRecording() const override { return m_recording; }
    // Refreshes the title; reports a change of state through onRecordingChange.
    void setRecording(bool recording);

    void setView(ShortcutRecorderView* view) override { m_view = view; }

    // The button's action: take the focus, then wait for a combo.
    void startRecording() override;
    // Offers a combo, or its absence to clear the shortcut.
    void acceptCombo(const std::optional<KeyCombo>& combo);
    // Focus leaves the button: recording stops.
    bool resignFirstResponder() override;
    bool acceptsFirstResponder() const { return true; }
    // A key press while recording.
    void recordKeyEvent(const KeyPress& event) override;

    QString title() const;
    void updateTitle() override;
    QStringList stateTitles() const override;

private:
    bool m_recording = false;
    ShortcutRecorderView* m_view = nullptr;
};

} // namespace velmora
