#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {
class ShortcutRecorder;
}

namespace velmora::platform {

// The Keyboard Shortcuts window on screen: a small fixed-size window with one
// row per shortcut (a label and a recorder button) and a hint line under them.
// The logic behind it lives in ShortcutsWindowController and ShortcutRecorder.
class ShortcutsWindow {
public:
    struct Row {
        QString name;  // names the row's widgets ("recorder.<name>")
        QString label;
        ShortcutRecorder* recorder = nullptr; // not owned; outlives the window's use
    };
    struct Content {
        QString title;
        std::vector<Row> rows;
        QString hint;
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
};

} // namespace velmora::platform
