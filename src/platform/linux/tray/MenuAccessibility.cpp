// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/tray/MenuAccessibility.h"

#include "platform/KeyModifiers.h"
#include "platform/linux/tray/MenuRowWidget.h"
#include "platform/linux/tray/PopupMenu.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <vector>

namespace velmora::platform::linux_ {
namespace {

// The popups that are open now, in the order they opened.
std::vector<QPointer<PopupMenu>>& openPopups()
{
    // The pointers turn null by themselves when a popup is destroyed, so an entry left behind is
    // skipped by shownPopups() and swept out at the next popupShown().
    static std::vector<QPointer<PopupMenu>> popups;
    return popups;
}

// The popups that readers may see now, oldest first. ApplicationAccessible takes its count and its
// indexes from this list, so they agree as long as no popup opens or closes in between.
std::vector<PopupMenu*> shownPopups()
{
    std::vector<PopupMenu*> out;
    for (const QPointer<PopupMenu>& p : openPopups())
        if (p && p->isVisible())
            out.push_back(p);
    return out;
}

// The rows that the popup shows, in order; hidden rows and the alternates not
// in force are not part of what a reader sees.
std::vector<MenuRowWidget*> shownRows(const PopupMenu* popup)
{
    std::vector<MenuRowWidget*> rows;
    for (MenuRowWidget* row : popup->rowWidgets())
        if (!row->isHidden())
            rows.push_back(row);
    return rows;
}

// Joins the parts that are present, so no stray comma appears: a subtitle "Live" and a badge "3"
// without a tool tip give "Live, 3".
QString rowDescription(const MenuItem& item)
{
    QStringList parts;
    if (!item.subtitle().isEmpty())
        parts << item.subtitle();
    if (item.badge() && !item.badge()->isEmpty())
        parts << *item.badge();
    if (!item.toolTip().isEmpty())
        parts << item.toolTip();
    return parts.join(QStringLiteral(", "));
}

// Qt's application object lists only the top-level windows that are not
// popups; a reader walking from the application would never find the menu.
class ApplicationAccessible final : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(shownPopups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        // Qt's own children keep their indexes and the popups follow them. With 2 own children and
        // 2 popups, index 3 is the second popup (3 - 2 = 1), and index 4 gives null.
        const int own = QAccessibleApplication::childCount();
        if (index < own)
            return QAccessibleApplication::child(index);
        const std::vector<PopupMenu*> popups = shownPopups();
        index -= own;
        return index >= 0 && index < int(popups.size()) ? QAccessible::queryAccessibleInterface(popups[index])
                                                         : nullptr;
    }

    // The reverse of child(), with the same numbering: the second popup after 2 own children is 2
    // + 1 = 3. A reader that goes up to the parent and back down relies on the two agreeing.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (const int own = QAccessibleApplication::indexOfChild(child); own >= 0)
            return own;
        if (!child)
            return -1;
        const std::vector<PopupMenu*> popups = shownPopups();
        // Compared by the object behind the interface, not by the interface's address.
        const auto it = std::find(popups.begin(), popups.end(), child->object());
        return it == popups.end() ? -1 : QAccessibleApplication::childCount() + int(it - popups.begin());
    }
};

// An open popup as a reader sees it: a menu named by its title, with the shown rows as its
// children. The list of rows is built anew for each question, so the answers follow the widgets
// without any update call; noteRows() just tells readers that it is time to ask again.
class PopupAccessible final : public QAccessibleWidget {
public:
    explicit PopupAccessible(PopupMenu* popup) : QAccessibleWidget(popup, QAccessible::PopupMenu) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return popup()->menu()->title();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(shownRows(popup()).size()); }

    // Indexes count shown rows only: with rows A, B and C and B hidden, index 1 is C.
    // indexOfChild() must count the same way.
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<MenuRowWidget*> rows = shownRows(popup());
        return index >= 0 && index < int(rows.size()) ? QAccessible::queryAccessibleInterface(rows[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const std::vector<MenuRowWidget*> rows = shownRows(popup());
        const auto it = std::find(rows.begin(), rows.end(), child->object());
        return it == rows.end() ? -1 : int(it - rows.begin());
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, so each row's rectangle is moved there first. A
        // point between or outside the rows gives null.
        for (MenuRowWidget* row : shownRows(popup()))
            if (QRect(row->mapToGlobal(QPoint(0, 0)), row->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(row);
        return nullptr;
    }

    // The highlighted row is reported as the focused one, in line with RowAccessible::state(),
    // which sets focused from the same flag.
    QAccessibleInterface* focusChild() const override
    {
        for (MenuRowWidget* row : shownRows(popup()))
            if (row->isHighlighted())
                return QAccessible::queryAccessibleInterface(row);
        return nullptr;
    }

    // Tells readers when the rows that are shown change (Alt swaps in the
    // alternates; the stop row comes and goes).
    void noteRows()
    {
        std::vector<MenuRowWidget*> rows = shownRows(popup());
        // Compares the rows themselves and not their number, so an alternate that takes another
        // row's place is noticed too. The kept pointers are compared and never followed.
        if (rows == m_lastRows)
            return;
        // Remembered even while the popup is hidden: changes made before it opens become the
        // starting point and are not announced later as a reorder.
        m_lastRows = std::move(rows);
        if (!popup()->isVisible())
            return;
        QAccessibleEvent reorder(popup(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&reorder);
    }

private:
    // The constructor takes nothing but a PopupMenu, so the cast holds.
    PopupMenu* popup() const { return static_cast<PopupMenu*>(widget()); }
    std::vector<MenuRowWidget*> m_lastRows;
};

// A row: a menu item (checkable once it shows an on/off state), a label for a
// section header, or a separator. Its one action chooses it, and its key
// equivalent is the action's key binding.
class RowAccessible final : public QAccessibleWidget {
public:
    // roleOf() is static because it runs before this object exists. The two states are noted here
    // so that noteChange() reports later changes and not the starting values.
    explicit RowAccessible(MenuRowWidget* row) : QAccessibleWidget(row, roleOf(row->item()))
    {
        m_lastChecked = row->item()->state();
        m_lastEnabled = row->item()->isEnabled();
    }

    QString text(QAccessible::Text t) const override
    {
        const MenuItem* item = row()->item();
        switch (t) {
        case QAccessible::Name:
            return item->title();
        case QAccessible::Description:
            return rowDescription(*item);
        case QAccessible::Help:
            return item->toolTip();
        case QAccessible::Value:
            // A row without a badge has an empty value.
            return item->badge().value_or(QString());
        case QAccessible::Accelerator:
            return shownKeyEquivalent(*item);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const MenuItem* item = row()->item();
        s.disabled = !item->isEnabled();
        // An item that has no on/off state is not checkable and never checked, whatever state()
        // returns for it.
        s.checkable = item->hasState();
        s.checked = item->hasState() && item->state();
        s.focusable = row()->isSelectable();
        s.selectable = row()->isSelectable();
        s.focused = row()->isHighlighted();
        s.selected = row()->isHighlighted();
        s.hasPopup = item->submenu() != nullptr;
        s.invisible = !row()->isVisible();
        return s;
    }

    // Separators and section headers offer no action. A disabled item still lists its own, and
    // doAction() then ignores it.
    QStringList actionNames() const override
    {
        if (row()->item()->kind() != MenuItem::Kind::normal)
            return {};
        return {pressAction()};
    }

    void doAction(const QString& actionName) override
    {
        // The row may have been hidden or disabled since the reader asked for its actions, so this
        // is checked again at the moment of the call. The choice itself goes through the popup.
        if (actionName == pressAction() && row()->isVisible() && row()->isSelectable())
            row()->popup()->chooseRow(row());
    }

    QStringList keyBindingsForAction(const QString& actionName) const override
    {
        const MenuItem* item = row()->item();
        // The key "p" with control gives "<Control>p" here and ";;<Control>p" in the answer. An
        // item without a key gives an empty name and so no binding.
        const QString accelerator = acceleratorName(item->keyEquivalent(), item->keyEquivalentModifierMask());
        if (actionName != pressAction() || accelerator.isEmpty())
            return {};
        // AT-SPI's menu-item form, "mnemonic;path;accelerator", which screen
        // readers speak as the item's shortcut; rows have no mnemonics.
        return {QStringLiteral(";;") + accelerator};
    }

    // Sends what changed since the last report: texts, check mark, enabled.
    void noteChange()
    {
        const MenuItem* item = row()->item();
        // The texts are announced on every call without a comparison; the check mark and the
        // enabled state go out only when they differ from the last report.
        QAccessibleEvent name(row(), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleEvent description(row(), QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
        if (item->state() != m_lastChecked) {
            m_lastChecked = item->state();
            QAccessible::State changed;
            // The event names which state changed, not its new value: this is true for a mark that
            // goes away as well. The reader asks state() for the value.
            changed.checked = true;
            QAccessibleStateChangeEvent event(row(), changed);
            QAccessible::updateAccessibility(&event);
        }
        if (item->isEnabled() != m_lastEnabled) {
            m_lastEnabled = item->isEnabled();
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(row(), changed);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    static QAccessible::Role roleOf(const MenuItem* item)
    {
        switch (item->kind()) {
        case MenuItem::Kind::separator:
            return QAccessible::Separator;
        case MenuItem::Kind::sectionHeader:
            return QAccessible::StaticText;
        case MenuItem::Kind::normal:
            break;
        }
        return QAccessible::MenuItem;
    }
    MenuRowWidget* row() const { return static_cast<MenuRowWidget*>(widget()); }

    bool m_lastChecked = false;
    bool m_lastEnabled = true;
};

// Qt calls this for each object that needs an interface and keeps what it returns. Null passes the
// object on to the other factories, so widgets outside the menu keep their usual interfaces.
QAccessibleInterface* menuAccessibleFactory(const QString&, QObject* object)
{
    if (object && object == QCoreApplication::instance())
        return new ApplicationAccessible;
    if (auto* row = qobject_cast<MenuRowWidget*>(object))
        return new RowAccessible(row);
    if (auto* popup = qobject_cast<PopupMenu*>(object))
        return new PopupAccessible(popup);
    return nullptr;
}

// Keeps popupRowsChanged() and rowChanged() from making interfaces for rows and popups while
// nothing is there to read them.
bool accessibilityInUse() { return QAccessible::isActive(); }

} // namespace

void installMenuAccessibility()
{
    // The static makes the work run on the first call alone; further calls change nothing.
    static const bool installed = [] {
        QAccessible::installFactory(menuAccessibleFactory);
        // The application's interface may have been made (and kept) before
        // the factory was there: drop it so that the next query makes ours.
        if (QCoreApplication::instance()) {
            QAccessibleInterface* app = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
            if (app && !dynamic_cast<ApplicationAccessible*>(app))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        }
        return true;
    }();
    (void)installed;
}

void popupShown(PopupMenu* popup)
{
    auto& popups = openPopups();
    // Drops destroyed popups and an earlier entry of this one, so that it is listed once and as
    // the newest: with A and B listed, showing A again gives B, A.
    popups.erase(std::remove_if(popups.begin(), popups.end(),
                                [popup](const QPointer<PopupMenu>& p) { return !p || p == popup; }),
                 popups.end());
    popups.push_back(popup);
    // Brings the remembered rows up to date before the popup is announced, so that the next
    // popupRowsChanged() compares with what was shown at opening.
    if (auto* iface = dynamic_cast<PopupAccessible*>(QAccessible::queryAccessibleInterface(popup)))
        iface->noteRows();
    // A new child of the application, and a menu that starts.
    QAccessibleEvent created(popup, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
    QAccessibleEvent start(popup, QAccessible::PopupMenuStart);
    QAccessible::updateAccessibility(&start);
}

void popupHidden(PopupMenu* popup)
{
    auto& popups = openPopups();
    const auto it = std::find(popups.begin(), popups.end(), popup);
    // A popup that was never reported as shown, or was already reported as hidden, sends no
    // events, which keeps each menu start paired with one end.
    if (it == popups.end())
        return;
    // Taken out of the list before the events go out, so a reader that asks for the application's
    // children in answer no longer finds it.
    popups.erase(it);
    QAccessibleEvent end(popup, QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&end);
    // No longer among the application's children.
    QAccessibleEvent removed(popup, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&removed);
    // Back in the menu it was opened from: the reader follows the keyboard
    // back to that menu's highlighted row.
    if (PopupMenu* parent = popup->parentPopup(); parent && parent->isVisible() && parent->currentRow())
        rowHighlighted(parent->currentRow());
}

void popupRowsChanged(PopupMenu* popup)
{
    if (!accessibilityInUse())
        return;
    if (auto* iface = dynamic_cast<PopupAccessible*>(QAccessible::queryAccessibleInterface(popup)))
        iface->noteRows();
}

void rowHighlighted(MenuRowWidget* row)
{
    // A row highlighted while its popup is still closed is not announced: a reader could not reach
    // it yet.
    if (!row->isVisible())
        return;
    QAccessibleEvent focus(row, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void rowChanged(MenuRowWidget* row)
{
    if (!accessibilityInUse())
        return;
    if (auto* iface = dynamic_cast<RowAccessible*>(QAccessible::queryAccessibleInterface(row)))
        iface->noteChange();
}

// Builds the prefix in a fixed order, whatever the key: "," with control and option gives
// "<Control><Alt>comma". Option is spelled Alt and command Super.
QString acceleratorName(const QString& characters, quint64 modifiers)
{
    if (characters.isEmpty())
        return {};
    QString name;
    if (modifiers & modifier::shift)
        name += QLatin1String("<Shift>");
    if (modifiers & modifier::control)
        name += QLatin1String("<Control>");
    if (modifiers & modifier::option)
        name += QLatin1String("<Alt>");
    if (modifiers & modifier::command)
        name += QLatin1String("<Super>");
    // One character is named by its keysym ("p", "space", "comma"); keys that
    // type nothing already come by their keysym's name ("F5").
    QString key = characters;
    // Counted in code points, since one character may take two QChars. A longer text such as "F5"
    // is left as it is.
    const QList<uint> codePoints = characters.toUcs4();
    if (codePoints.size() == 1) {
        const xkb_keysym_t keysym = xkb_utf32_to_keysym(codePoints.front());
        char buffer[64];
        // A character without a keysym name stays as the character itself.
        if (keysym != XKB_KEY_NoSymbol && xkb_keysym_get_name(keysym, buffer, sizeof buffer) > 0)
            key = QString::fromUtf8(buffer);
    }
    return name + key;
}

} // namespace velmora::platform::linux_
