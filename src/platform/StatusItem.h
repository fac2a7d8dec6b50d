// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/KeyModifiers.h"
#include "platform/PlatformService.h"

#include <QIcon>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::platform {

class Menu;

// One row of a menu: a plain object without any drawing. The renderer of the
// status item reads it and redraws the row whenever a setter changes it, also
// while the menu is open.
class MenuItem {
public:
    enum class Kind { normal, separator, sectionHeader };

    // What a chosen row runs. Rows compare their actions by name (rows that
    // share an action form a group, like the quality rows).
    struct Action {
        QString name;
        std::function<void(MenuItem&)> perform;
    };

    MenuItem(const QString& title, Action action, const QString& keyEquivalent);
    virtual ~MenuItem();
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    static std::unique_ptr<MenuItem> separator();
    static std::unique_ptr<MenuItem> sectionHeader(const QString& title);

    Kind kind() const { return m_kind; }
    Menu* menu() const { return m_menu; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    // A second, smaller line under the title; empty for none.
    const QString& subtitle() const { return m_subtitle; }
    void setSubtitle(const QString& subtitle);
    // A system symbol name ("music.note"); empty for none.
    const QString& image() const { return m_image; }
    void setImage(const QString& symbol);
    // Drawn instead of the check mark while the state is on; empty: a check mark.
    const QString& onStateImage() const { return m_onStateImage; }
    void setOnStateImage(const QString& symbol);
    bool state() const { return m_state; }
    // Giving a row a state (on or off) makes it a row that is marked or not:
    // assistive tools read it as checkable from then on.
    void setState(bool on);
    bool hasState() const { return m_hasState; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // A hidden row is not drawn, but its key equivalent still works while the
    // menu is open.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    // An alternate stands right after the row it replaces while its modifier
    // mask is held.
    bool isAlternate() const { return m_alternate; }
    void setAlternate(bool alternate);
    const QString& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& characters);
    quint64 keyEquivalentModifierMask() const { return m_modifierMask; }
    void setKeyEquivalentModifierMask(quint64 mask);
    // How the key equivalent is shown at the row's end ("Ctrl+Alt+P", as the
    // Keyboard Shortcuts window writes it); empty: the renderer spells it from
    // the characters and the mask.
    const QString& keyEquivalentDisplay() const { return m_keyEquivalentDisplay; }
    void setKeyEquivalentDisplay(const QString& text);
    const QString& toolTip() const { return m_toolTip; }
    void setToolTip(const QString& toolTip);
    // A short text drawn at the row's end ("HQ"); absent for none.
    const std::optional<QString>& badge() const { return m_badge; }
    void setBadge(const std::optional<QString>& badge);
    Menu* submenu() const { return m_submenu.get(); }
    void setSubmenu(std::unique_ptr<Menu> submenu);
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& value) { m_representedObject = value; }
    const Action& action() const { return m_action; }
    bool hasAction() const { return bool(m_action.perform); }

    // Runs the row's action (the renderer does this when the row is chosen).
    void perform();

private:
    friend class Menu;
    explicit MenuItem(Kind kind);
    void changed();

    Kind m_kind = Kind::normal;
    Menu* m_menu = nullptr;
    QString m_title;
    QString m_subtitle;
    QString m_image;
    QString m_onStateImage;
    bool m_state = false;
    bool m_hasState = false;
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_alternate = false;
    QString m_keyEquivalent;
    quint64 m_modifierMask = 0;
    QString m_keyEquivalentDisplay;
    QString m_toolTip;
    std::optional<QString> m_badge;
    std::unique_ptr<Menu> m_submenu;
    QVariant m_representedObject;
    Action m_action;
};

// A list of rows. `onWillOpen` and `onDidClose` are the menu's delegate; the
// renderer calls `willOpen` and `didClose`.
class Menu : public QObject {
    Q_OBJECT
public:
    explicit Menu(const QString& title);
    ~Menu() override;

    const QString& title() const { return m_title; }
    // Kept for completeness; rows keep the enabled state they are given.
    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool on) { m_autoenables = on; }

    MenuItem* addItem(std::unique_ptr<MenuItem> item);
    const std::vector<std::unique_ptr<MenuItem>>& items() const { return m_items; }
    MenuItem* parentItem() const { return m_parentItem; }

    // The rows that are drawn while `heldModifiers` are held: hidden rows and
    // alternates are left out, and an alternate whose mask is held stands in
    // for the row before it.
    std::vector<MenuItem*> shownItems(quint64 heldModifiers) const;
    // The enabled row (here or in a submenu, shown or hidden) whose key
    // equivalent is `characters` with exactly `modifiers`; null when none.
    MenuItem* itemForKeyEquivalent(const QString& characters, quint64 modifiers) const;

    std::function<void()> onWillOpen;
    std::function<void()> onDidClose;
    void willOpen();
    void didClose();
    bool isOpen() const { return m_open; }
    // Closes the open menu and its submenus, as choosing a row does.
    void cancelTracking();

Q_SIGNALS:
    // For the renderer: close the menu (see cancelTracking).
    void trackingCancelled();
    // A row's look, visibility or contents changed.
    void itemChanged(velmora::platform::MenuItem* item);

private:
    friend class MenuItem;
    QString m_title;
    bool m_autoenables = true;
    bool m_open = false;
    MenuItem* m_parentItem = nullptr;
    std::vector<std::unique_ptr<MenuItem>> m_items;
};

// The program's item in the desktop's tray. Clicking it opens its menu, which
// the program draws itself.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // False when there is nothing to click (no tray icon object at all).
    virtual bool hasButton() const = 0;
    virtual void setImage(const QIcon& image) = 0;
    virtual void setImageAccessibilityDescription(const QString& description) = 0;
    // Drawn dimmed (the radio is stopped).
    virtual void setAppearsDisabled(bool dimmed) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    virtual void setMenu(Menu* menu) = 0;
    virtual void setVisible(bool visible) = 0;
    // Opens the menu as a click on the item would.
    virtual void performClick() = 0;
};

// The desktop's tray.
class StatusBar : public PlatformService<StatusBar> {
public:
    static std::unique_ptr<StatusBar> makeDefault();
    virtual std::unique_ptr<StatusItem> statusItem() = 0;
};

// An image of the application's resources (":/images/<name>.svg" or ".png");
// a null icon when there is none.
QIcon applicationImage(const QString& name);

} // namespace velmora::platform
