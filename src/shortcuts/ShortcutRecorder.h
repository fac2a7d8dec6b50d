#pragma once

#include "shortcuts/KeyCombo.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {

// One key press as the recorder sees it.
struct KeyPress {
    qint64 keyCode = -1;     // virtual key code; -1 for a key without one
    quint64 modifiers = 0;   // modifier bits (KeyCombo's); others are ignored
    QString characters;      // what the key produces with no modifier applied
};

// The button on screen that a recorder drives.
class ShortcutRecorderView {
public:
    virtual ~ShortcutRecorderView() = default;
    virtual void showTitle(const QString& title) = 0;
    // Takes the keyboard focus of its window, so that key presses reach the recorder.
    virtual void makeFirstResponder() = 0;
};

// The recording logic of one shortcut button: which key presses form a combo,
// what the button says, and when recording starts and ends. The button itself
// (a push button that forwards its clicks, key presses and focus changes here)
// is the view.
class ShortcutRecorder : public QObject {
    Q_OBJECT
public:
    explicit ShortcutRecorder(std::optional<KeyCombo> combo, QObject* parent = nullptr);

    // Asked to accept a new combo (absent = clear); false means refused.
    std::function<bool(const std::optional<KeyCombo>&)> onChange;
    // Told when recording starts (true) or stops (false).
    std::function<void(bool)> onRecordingChange;

    // The combo the button shows, from the next title refresh on.
    std::optional<KeyCombo> combo;

    bool isRecording() const { return m_recording; }
    // Refreshes the title; reports a change of state through onRecordingChange.
    void setRecording(bool recording);

    void setView(ShortcutRecorderView* view) { m_view = view; }

    // The button's action: take the focus, then wait for a combo.
    void startRecording();
    // Offers a combo, or its absence to clear the shortcut.
    void acceptCombo(const std::optional<KeyCombo>& combo);
    // Focus leaves the button: recording stops.
    bool resignFirstResponder();
    bool acceptsFirstResponder() const { return true; }
    // A key press while recording.
    void recordKeyEvent(const KeyPress& event);

    QString title() const;
    void updateTitle();

private:
    bool m_recording = false;
    ShortcutRecorderView* m_view = nullptr;
};

} // namespace velmora
