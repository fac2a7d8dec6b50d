// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DesktopShortcuts.h"
#include "platform/ShortcutsWindow.h"
#include "shortcuts/HotKeyCenter.h"
#include "shortcuts/ShortcutRecorder.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <memory>

namespace velmora {

// The Keyboard Shortcuts window: one recorder per action, every change made
// through the hot key center. Made once, on first use; closing the window only
// hides it. Where the desktop does not let programs take global shortcuts, the
// window says so and offers the desktop's own: on GNOME a button that adds
// custom shortcuts running `velmora toggle` and `velmora menu` on the recorded
// combos (kept in step with every later change made here), elsewhere the two
// commands to bind.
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

    // The ids of our entries among the desktop's custom shortcuts, and the
    // subcommands they run.
    static QString desktopShortcutId(HotKeyAction action);
    static QString subcommand(HotKeyAction action);

    // The desktop's custom shortcuts get every action's combo (an action
    // without one gets none); the note's button does this.
    void addDesktopShortcuts();
    bool desktopShortcutsAdded() const;

private:
    platform::ShortcutsWindow::Content makeShortcutsContent(HotKeyCenter& hotKeys);
    platform::ShortcutsWindow::DesktopNote makeDesktopNote();
    void refreshDesktopNote();
    // A combo was accepted: the desktop's entry follows once ours are there.
    void comboChanged(HotKeyAction action);
    bool writeDesktopShortcut(HotKeyAction action);

    std::array<ShortcutRecorder*, allHotKeyActions.size()> m_recorders{};
    QPointer<HotKeyCenter> m_center;
    platform::DesktopShortcuts::Offer m_offer = platform::DesktopShortcuts::Offer::none;
    std::unique_ptr<platform::ShortcutsWindow> m_window;
};

} // namespace velmora
