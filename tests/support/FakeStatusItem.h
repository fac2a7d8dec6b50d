// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StatusItem.h"

#include <QIcon>
#include <QString>

namespace velmora::test {

// A status item that only records what it is told, and closes its menu when
// the menu is to close (as the real renderer does).
class FakeStatusItem final : public platform::StatusItem {
public:
    bool hasButton() const override { return button; }
    void setImage(const QIcon& icon) override { image = icon; }
    void setImageAccessibilityDescription(const QString& text) override { accessibilityDescription = text; }
    void setAppearsDisabled(bool d) override { dimmed = d; }
    void setToolTip(const QString& text) override
    {
        toolTip = text;
        ++toolTipWrites;
    }
    void setMenu(platform::Menu* m) override;
    void setVisible(bool v) override { visible = v; }
    void performClick() override;

    bool button = true;
    QIcon image;
    QString accessibilityDescription;
    bool dimmed = false;
    QString toolTip;
    int toolTipWrites = 0;
    platform::Menu* menu = nullptr;
    bool visible = false;
    int clicks = 0;
};

// Construct it in a test and the status items made meanwhile are fakes;
// `last` is the newest one.
class FakeStatusBar final : public platform::StatusBar {
public:
    FakeStatusBar() { install(this); }
    ~FakeStatusBar() override { install(nullptr); }
    std::unique_ptr<platform::StatusItem> statusItem() override;

    // Set before an item is made: it then reports no button.
    bool withButton = true;
    FakeStatusItem* last = nullptr;
};

} // namespace velmora::test
