// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::platform {

// One key press as a recorder sees it.
struct KeyPress {
    qint64 keyCode = -1;   // virtual key code; -1 for a key without one
    quint64 modifiers = 0; // modifier bits (platform/KeyModifiers.h); others are ignored
    QString characters;    // what the key produces with no modifier applied
};

// The Keyboard Shortcuts window on screen: a small fixed-size window with one
// row per shortcut (a label and a recorder button), a hint line under them and,
// where the desktop keeps global shortcuts itself, a note on how to use them.
// The logic behind it lives in ShortcutsWindowController and ShortcutRecorder.
class ShortcutsWindow {
public:
    // The button on screen that a recorder drives.
    class RecorderView {
    public:
        virtual ~RecorderView() = default;
        virtual void showTitle(const QString& title) = 0;
        // Takes the keyboard focus of its window, so that key presses reach the recorder.
        virtual void makeFirstResponder() = 0;
    };

    // The recording logic behind one button: the button forwards its clicks,
    // key presses and loss of focus here and shows the titles it is given.
    class Recorder {
    public:
        virtual void setView(RecorderView* view) = 0;
        virtual bool isRecording() const = 0;
        // The button was clicked.
        virtual void startRecording() = 0;
        // Focus left the button for good.
        virtual bool resignFirstResponder() = 0;
        // A key press (not a lone modifier) while recording.
        virtual void recordKeyEvent(const KeyPress& press) = 0;
        // Shows the current title on the view.
        virtual void updateTitle() = 0;
        // Every title it shows other than a combo (so that the button can be
        // made wide enough for each of them from the start).
        virtual QStringList stateTitles() const = 0;

    protected:
        ~Recorder() = default;
    };

    struct Row {
        QString name;  // names the row's widgets ("recorder.<name>")
        QString label;
        Recorder* recorder = nullptr; // not owned; outlives the window
    };
    // Under the rows on desktops that do not let programs take global
    // shortcuts: one sentence that says so, and the desktop's own way.
    struct DesktopNote {
        QString text; // empty: no note
        // A button that hands the shortcuts to the desktop; empty title: none.
        QString buttonTitle;
        bool buttonEnabled = true;
        std::function<void()> onButton;
        // Commands to bind by hand, each shown selectable with a copy button.
        struct Command {
            QString label;
            QString commandLine;
        };
        std::vector<Command> commands;
        QString copyTitle;

        bool isEmpty() const { return text.isEmpty(); }
    };

    struct Content {
        QString title;
        std::vector<Row> rows;
        QString hint;
        DesktopNote note;
        // Called when the user closes the window, before it hides.
        std::function<void()> onWillClose;
    };

    // Builds the window, hidden, sized to its content and centred on the screen.
    static std::unique_ptr<ShortcutsWindow> create(Content content);

    virtual ~ShortcutsWindow() = default;

    // Brings the application and the window to the front, as the window that
    // takes the keyboard.
    virtual void showAndActivate() = 0;
    virtual bool isVisible() const = 0;
    // Takes the keyboard focus from whichever view in the window has it.
    virtual void clearFirstResponder() = 0;
    // Replaces the note under the rows (an empty note removes it); the window
    // grows or shrinks to fit.
    virtual void showDesktopNote(const DesktopNote& note) = 0;
};

} // namespace velmora::platform
