// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeStatusItem.h"

namespace velmora::test {

void FakeStatusItem::performClick()
{
    // A click opens and closes nothing here; tests drive the menu directly.
    ++clicks;
}

void FakeStatusItem::setMenu(platform::Menu* m)
{
    if (menu)
        QObject::disconnect(menu, &platform::Menu::trackingCancelled, nullptr, nullptr);
    menu = m;
    if (menu)
        QObject::connect(menu, &platform::Menu::trackingCancelled, menu, [m] { m->didClose(); });
}

std::unique_ptr<platform::StatusItem> FakeStatusBar::statusItem()
{
    auto item = std::make_unique<FakeStatusItem>();
    item->button = withButton;
    last = item.get();
    return item;
}

} // namespace velmora::test
