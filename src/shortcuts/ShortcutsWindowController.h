#pragma once

#include "platform/ShortcutsWindow.h"
#include "shortcuts/HotKeyCenter.h"
#include "shortcuts/ShortcutRecorder.h"

#include <QObject>

#include <array>
#include <memory>

namespace velmora {

// The Keyboard Shortcuts window: one recorder per action, every change made
// through the hot key center. Made once, on first use; closing the window only
// hides it.
class ShortcutsWindowController : public QObject {
    Q_OBJECT
public:
    explicit ShortcutsWindowController(HotKeyCenter& hotKeys, QObject* parent = nullptr);
    ~ShortcutsWindowController() override;

    // "Keyboard Shortcuts": the window's title, also the Settings row that
    // opens it.
    static QString title();

    // Activates the application and brings the window to the front.
    void showWindow();
    // The window is closing: a recorder that records stops.
    void windowWillClose();

    platform::ShortcutsWindow& window() { return *m_window; }
    ShortcutRecorder& recorder(HotKeyAction action);

private:
    platform::ShortcutsWindow::Content makeShortcutsContent(HotKeyCenter& hotKeys);

    std::array<ShortcutRecorder*, allHotKeyActions.size()> m_recorders{};
    std::unique_ptr<platform::ShortcutsWindow> m_window;
};

} // namespace velmora
