// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/StatusItem.h"

#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

namespace velmora::platform::linux_ {

class PopupMenu;
class StatusNotifierItem;

// The status item in the desktop's tray: our own StatusNotifierItem wherever a
// watcher with a host shows it (also one that starts later or restarts), and an
// XEmbed icon (QSystemTrayIcon) while none does. Either opens the program's
// own popup of the menu.
class TrayStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    TrayStatusItem();
    ~TrayStatusItem() override;

    bool hasButton() const override { return true; }
    void setImage(const QIcon& image) override;
    void setImageAccessibilityDescription(const QString& description) override;
    void setAppearsDisabled(bool dimmed) override;
    void setToolTip(const QString& toolTip) override;
    void setMenu(Menu* menu) override;
    void setVisible(bool visible) override;
    void performClick() override;

    // The XEmbed icon; null while the StatusNotifierItem is shown or before
    // the first answer about a watcher has come.
    QSystemTrayIcon* trayIcon() const { return m_xembed.get(); }
    StatusNotifierItem* statusNotifierItem() const { return m_sni.get(); }
    // The popup of the menu, made on first use.
    PopupMenu* popup();
    bool appearsDisabled() const { return m_dimmed; }
    // The image as the tray shows it now (faded while the item appears disabled).
    QIcon shownImage() const;
    // The themed icon name that StatusNotifierItem hosts look up.
    QString shownIconName() const;

private:
    void refreshIcon();
    void updateTrayKind();
    // Opens the popup at `anchor`, or closes it when it is open.
    void togglePopup(const QRect& anchor);

    std::unique_ptr<StatusNotifierItem> m_sni;
    std::unique_ptr<QSystemTrayIcon> m_xembed;
    QIcon m_image;
    QString m_accessibilityDescription;
    QString m_toolTip;
    bool m_dimmed = false;
    bool m_visible = false;
    bool m_loggedNoTray = false;
    // Where the host last said the item is: the hot key opens the menu there.
    std::optional<QPoint> m_hostPoint;
    Menu* m_menu = nullptr;
    std::unique_ptr<PopupMenu> m_popup;
};

// Makes tray status items.
class TrayStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> statusItem() override { return std::make_unique<TrayStatusItem>(); }
};

// The icon drawn faded, at whatever size and device pixel ratio it is asked for.
QIcon dimmedIcon(const QIcon& icon);

// A point that a StatusNotifierItem host gives in the screen's device pixels,
// in Qt's device-independent ones; absent for the (0, 0) of a host that does
// not know where the item is.
std::optional<QPoint> pointFromHost(const QPoint& native);

} // namespace velmora::platform::linux_
