#pragma once

#include "platform/StatusItem.h"

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

namespace velmora::platform::linux_ {

class PopupMenu;

// The status item as a tray icon (StatusNotifierItem or XEmbed, whichever the
// desktop offers); a click opens the program's own popup of the menu.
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

    QSystemTrayIcon& trayIcon() { return m_tray; }
    // The popup of the menu, made on first use.
    PopupMenu* popup();
    bool appearsDisabled() const { return m_dimmed; }

private:
    void refreshIcon();

    QSystemTrayIcon m_tray;
    QIcon m_image;
    QString m_accessibilityDescription;
    bool m_dimmed = false;
    Menu* m_menu = nullptr;
    std::unique_ptr<PopupMenu> m_popup;
};

// Makes tray status items.
class TrayStatusBar final : public StatusBar {
public:
    std::unique_ptr<StatusItem> statusItem() override { return std::make_unique<TrayStatusItem>(); }
};

// The icon drawn faded, at the tray's usual sizes.
QIcon dimmedIcon(const QIcon& icon);

} // namespace velmora::platform::linux_
