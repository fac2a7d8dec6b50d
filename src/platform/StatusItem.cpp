// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StatusItem.h"

#include <QFile>

namespace velmora::platform {

// Keeps menu rows as plain data and reports their changes through the owning menu. A setter stores
// a value that differs and then calls changed(), which emits itemChanged on the Menu that addItem
// attached the row to; before that, changes are silent. Menus own their rows and rows own their
// submenus, with raw pointers leading back up. shownItems picks the rows to draw for the held
// modifiers, while itemForKeyEquivalent searches the same rows and their submenus for a shortcut.
// cancelTracking only has an effect between willOpen and didClose.
MenuItem::MenuItem(const QString& title, Action action, const QString& keyEquivalent)
    : m_title(title), m_keyEquivalent(keyEquivalent), m_action(std::move(action))
{
}

MenuItem::MenuItem(Kind kind) : m_kind(kind) {}

MenuItem::~MenuItem() = default;

std::unique_ptr<MenuItem> MenuItem::separator()
{
    // The constructor that takes a Kind is private, so std::make_unique could not call it.
    auto item = std::unique_ptr<MenuItem>(new MenuItem(Kind::separator));
    item->m_enabled = false;
    return item;
}

std::unique_ptr<MenuItem> MenuItem::sectionHeader(const QString& title)
{
    auto item = std::unique_ptr<MenuItem>(new MenuItem(Kind::sectionHeader));
    item->m_title = title;
    item->m_enabled = false;
    return item;
}

void MenuItem::changed()
{
    if (m_menu)
        Q_EMIT m_menu->itemChanged(this);
}

// Returns true only when the value differs, so setting the same value again emits no signal.
template <class T>
static bool assign(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void MenuItem::setTitle(const QString& v) { if (assign(m_title, v)) changed(); }
void MenuItem::setSubtitle(const QString& v) { if (assign(m_subtitle, v)) changed(); }
void MenuItem::setImage(const QString& v) { if (assign(m_image, v)) changed(); }
void MenuItem::setOnStateImage(const QString& v) { if (assign(m_onStateImage, v)) changed(); }
void MenuItem::setState(bool v)
{
    // The first setState(false) leaves m_state as it was but turns hasState() on, so it must be
    // announced too.
    const bool first = !m_hasState;
    m_hasState = true;
    if (assign(m_state, v) || first)
        changed();
}
void MenuItem::setEnabled(bool v) { if (assign(m_enabled, v)) changed(); }
void MenuItem::setHidden(bool v) { if (assign(m_hidden, v)) changed(); }
void MenuItem::setAlternate(bool v) { if (assign(m_alternate, v)) changed(); }
void MenuItem::setKeyEquivalent(const QString& v) { if (assign(m_keyEquivalent, v)) changed(); }
// The mask is trimmed before it is compared and stored. Both lookups trim their argument the same
// way, so plain equality is enough there.
void MenuItem::setKeyEquivalentModifierMask(quint64 v) { if (assign(m_modifierMask, v & modifier::all)) changed(); }
void MenuItem::setKeyEquivalentDisplay(const QString& v) { if (assign(m_keyEquivalentDisplay, v)) changed(); }
void MenuItem::setToolTip(const QString& v) { if (assign(m_toolTip, v)) changed(); }
void MenuItem::setBadge(const std::optional<QString>& v) { if (assign(m_badge, v)) changed(); }

void MenuItem::setSubmenu(std::unique_ptr<Menu> submenu)
{
    m_submenu = std::move(submenu);
    if (m_submenu)
        m_submenu->m_parentItem = this;
    changed();
}

void MenuItem::perform()
{
    if (m_action.perform)
        m_action.perform(*this);
}

Menu::Menu(const QString& title) : m_title(title) {}

Menu::~Menu() = default;

MenuItem* Menu::addItem(std::unique_ptr<MenuItem> item)
{
    // The returned pointer survives later additions, because a growing vector moves the
    // unique_ptrs and not the rows.
    item->m_menu = this;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

std::vector<MenuItem*> Menu::shownItems(quint64 heldModifiers) const
{
    heldModifiers &= modifier::all;
    std::vector<MenuItem*> shown;
    for (size_t i = 0; i < m_items.size(); ++i) {
        MenuItem* primary = m_items[i].get();
        if (primary->isAlternate())
            continue; // an alternate without a row before it is never drawn
        // With a row of mask 0 followed by an alternate of mask M, holding M picks the alternate;
        // holding nothing, or a mask neither has, picks the row itself.
        MenuItem* chosen = primary->keyEquivalentModifierMask() == heldModifiers ? primary : nullptr;
        for (size_t j = i + 1; j < m_items.size() && m_items[j]->isAlternate(); ++j) {
            if (!chosen && m_items[j]->keyEquivalentModifierMask() == heldModifiers)
                chosen = m_items[j].get();
        }
        if (!chosen)
            chosen = primary;
        // A hidden primary takes its alternates with it, and a hidden chosen alternate leaves no
        // row instead of falling back to the primary.
        if (!primary->isHidden() && !chosen->isHidden())
            shown.push_back(chosen);
    }
    return shown;
}

MenuItem* Menu::itemForKeyEquivalent(const QString& characters, quint64 modifiers) const
{
    if (characters.isEmpty())
        return nullptr;
    modifiers &= modifier::all;
    for (const auto& item : m_items) {
        // The search runs depth first in row order and the first match wins. A disabled row cannot
        // match, but its submenu is still searched.
        if (item->isEnabled() && item->hasAction() && !item->keyEquivalent().isEmpty()
            && item->keyEquivalentModifierMask() == modifiers
            && item->keyEquivalent().compare(characters, Qt::CaseInsensitive) == 0)
            return item.get();
        if (item->submenu()) {
            if (MenuItem* found = item->submenu()->itemForKeyEquivalent(characters, modifiers))
                return found;
        }
    }
    return nullptr;
}

void Menu::cancelTracking()
{
    if (m_open)
        Q_EMIT trackingCancelled();
}

void Menu::willOpen()
{
    // Set before the callback, so that isOpen() is already true inside it.
    m_open = true;
    if (onWillOpen)
        onWillOpen();
}

void Menu::didClose()
{
    m_open = false;
    if (onDidClose)
        onDidClose();
}

QIcon applicationImage(const QString& name)
{
    for (const char* suffix : {".svg", ".png"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(suffix);
        if (QFile::exists(path))
            return QIcon(path);
    }
    return QIcon();
}

} // namespace velmora::platform
