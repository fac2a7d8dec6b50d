// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ShortcutsWindow.h"

#include <QPushButton>
#include <QWidget>

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace velmora::platform::linux_ {

// The recorder's push button: clicks start recording; while recording, every key
// press (Tab and would-be shortcuts included) goes to the recorder and nowhere else.
class RecorderButton final : public QPushButton, public ShortcutsWindow::RecorderView {
    Q_OBJECT
public:
    explicit RecorderButton(ShortcutsWindow::Recorder& recorder, QWidget* parent = nullptr);
    ~RecorderButton() override;

    void showTitle(const QString& title) override;
    void makeFirstResponder() override;
    // Focus leaves the button for good (not just a switch to another window).
    void resign();

    // The recorder's view of a Qt key press (public for tests).
    static KeyPress keyPressFrom(const QKeyEvent& event);
    // The width the button needs to show `title` whole in its style and font.
    int widthFor(const QString& title) const;

    static constexpr int minimumButtonWidth = 170;
    static constexpr int textPadding = 8;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ShortcutsWindow::Recorder* m_recorder; // outlives the window
};

class ShortcutsWindowWidget final : public QWidget, public ShortcutsWindow {
    Q_OBJECT
public:
    explicit ShortcutsWindowWidget(Content content);

    void showAndActivate() override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void clearFirstResponder() override;
    void showDesktopNote(const DesktopNote& note) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void writeExactTitle();
    int textWidth() const;

    std::function<void()> m_onWillClose;
    QGridLayout* m_grid = nullptr;
    QLabel* m_hint = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QWidget* m_note = nullptr;
};

} // namespace velmora::platform::linux_
