/*
 * Presents each menu row to assistive tools through Qt's accessibility layer. Once the factory is
 * installed, Qt calls it for objects that need an interface; it answers for menu rows with an
 * adapter that reads the row's MenuItem afresh on every query, so no text or check state is cached
 * here.
 */
#include "platform/linux/MenuAccessibility.h"

#include "platform/linux/MenuRowWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace velmora::platform::linux_ {
namespace {

// Assistive tools (and the tests) read a row as a menu item with its title,
// subtitle, badge, tooltip and check state.
class RowAccessible final : public QAccessibleWidget {
public:
    // The role is worked out once, here, while texts and states are read live.
    explicit RowAccessible(MenuRowWidget* row)
        : QAccessibleWidget(row, roleOf(row->item()), row->item()->title())
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const MenuItem* item = row()->item();
        switch (t) {
        case QAccessible::Name:
            return item->title();
        case QAccessible::Description:
            return item->subtitle();
        case QAccessible::Help:
            return item->toolTip();
        case QAccessible::Value:
            return item->badge().value_or(QString());
        case QAccessible::Accelerator:
            return item->keyEquivalent();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const MenuItem* item = row()->item();
        s.disabled = !item->isEnabled();
        s.checkable = item->kind() == MenuItem::Kind::normal;
        s.checked = item->state();
        // The highlighted row is reported as the focused one, so a screen reader follows the
        // highlight.
        s.focused = row()->isHighlighted();
        s.invisible = !row()->isVisible();
        return s;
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
    // The cast holds because the constructor accepts nothing but a MenuRowWidget.
    MenuRowWidget* row() const { return static_cast<MenuRowWidget*>(widget()); }
};

QAccessibleInterface* menuAccessibleFactory(const QString&, QObject* object)
{
    if (auto* row = qobject_cast<MenuRowWidget*>(object))
        return new RowAccessible(row);
    // Null tells Qt that this factory does not handle the object, so others can be asked.
    return nullptr;
}

} // namespace

void installMenuAccessibility()
{
    // The static's initialiser runs on the first call only, so repeated calls do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(menuAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace velmora::platform::linux_
