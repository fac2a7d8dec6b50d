// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/hotkeys/QtShortcutsWindow.h"

#include "platform/HotKeys.h"
#include "platform/KeyModifiers.h"
#include "platform/Pasteboard.h"
#include "platform/linux/hotkeys/VirtualKeyCodes.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <cstdlib>

namespace velmora::platform {

namespace linux_ {

RecorderButton::RecorderButton(ShortcutsWindow::Recorder& recorder, QWidget* parent)
    : QPushButton(parent), m_recorder(&recorder)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    // At least 170 wide, and wide enough for what it says while empty and while
    // recording in the language in use, so that it does not jump when the state
    // changes; a longer combo widens it further when shown.
    int width = minimumButtonWidth;
    for (const QString& title : recorder.stateTitles())
        width = qMax(width, widthFor(title));
    setMinimumWidth(width);
    recorder.setView(this);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_recorder)
            m_recorder->startRecording();
    });
    recorder.updateTitle();
}

RecorderButton::~RecorderButton() { m_recorder->setView(nullptr); }

namespace {

// A button's text is read for mnemonics; a combo may hold an ampersand.
QString withoutMnemonics(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

} // namespace

int RecorderButton::widthFor(const QString& title) const
{
    // As QPushButton's size hint measures its text, for any text.
    const QString text = withoutMnemonics(title);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QSize content = fontMetrics().size(Qt::TextShowMnemonic, text);
    // Some air on either side: the style's own margins leave the text touching
    // the bevel.
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this).width() + 2 * textPadding;
}

void RecorderButton::showTitle(const QString& title)
{
    setText(withoutMnemonics(title));
    setAccessibleDescription(title);
    if (const int wanted = widthFor(title); wanted > minimumWidth())
        setMinimumWidth(wanted);
}

void RecorderButton::makeFirstResponder()
{
    // Focus events only flow while the window is active; the previous recorder
    // must stop even when it is not.
    if (auto* previous = qobject_cast<RecorderButton*>(window()->focusWidget()); previous && previous != this)
        previous->resign();
    setFocus(Qt::OtherFocusReason);
}

void RecorderButton::resign()
{
    if (m_recorder)
        m_recorder->resignFirstResponder();
}

KeyPress RecorderButton::keyPressFrom(const QKeyEvent& event)
{
    KeyPress press;
    const Qt::KeyboardModifiers held = event.modifiers();
    if (held & Qt::ShiftModifier)
        press.modifiers |= modifier::shift;
    if (held & Qt::ControlModifier)
        press.modifiers |= modifier::control;
    if (held & Qt::AltModifier)
        press.modifiers |= modifier::option;
    if (held & Qt::MetaModifier) // Super on X11
        press.modifiers |= modifier::command;
    // On X11 Qt's native scan code is the X key code.
    const quint32 xKey = event.nativeScanCode();
    if (xKey >= xKeyCodeOffset) {
        if (const auto keyCode = virtualKeyCodeFromEvdev(xKey - xKeyCodeOffset)) {
            press.keyCode = *keyCode;
            press.characters = HotKeys::shared().characters(*keyCode);
        }
    }
    return press;
}

namespace {

// A modifier on its own is not a key press of a combination: the recorder waits
// for the key that goes with it.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Read as a window (a frame, named by its title), not as a plain panel.
QAccessibleInterface* windowAccessibleFactory(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<ShortcutsWindowWidget*>(object))
        return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

bool RecorderButton::event(QEvent* event)
{
    if (m_recorder && m_recorder->isRecording()) {
        // Claiming the override keeps menu and window shortcuts from firing; the
        // press then arrives as an ordinary key press.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Tab would otherwise move the focus before keyPressEvent sees it.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                keyPressEvent(key);
                return true;
            }
        }
    }
    return QPushButton::event(event);
}

void RecorderButton::keyPressEvent(QKeyEvent* event)
{
    if (!m_recorder || !m_recorder->isRecording()) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (isModifierKey(event->key()))
        return;
    m_recorder->recordKeyEvent(keyPressFrom(*event));
}

void RecorderButton::focusOutEvent(QFocusEvent* event)
{
    // Another window coming to the front does not end recording; focus moving
    // elsewhere in this window does.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        resign();
    QPushButton::focusOutEvent(event);
}

ShortcutsWindowWidget::ShortcutsWindowWidget(Content content)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_onWillClose(std::move(content.onWillClose))
{
    static const bool accessibleAsWindow = [] {
        QAccessible::installFactory(windowAccessibleFactory);
        return true;
    }();
    (void)accessibleAsWindow;
    setObjectName(QStringLiteral("shortcutsWindow"));
    setWindowTitle(content.title);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    int row = 0;
    for (const Row& entry : content.rows) {
        auto* label = new QLabel(entry.label);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignBaseline);
        auto* button = new RecorderButton(*entry.recorder);
        button->setObjectName(QStringLiteral("recorder.") + entry.name);
        label->setObjectName(QStringLiteral("label.") + entry.name);
        // A reader names the button by what it is for and reads what it
        // shows (the shortcut, or "Record shortcut") as its description.
        label->setBuddy(button);
        button->setAccessibleName(entry.label);
        // The buttons fill their column: all as wide as the widest.
        grid->addWidget(button, row, 1, Qt::AlignBaseline);
        ++row;
    }

    auto* hint = new QLabel(content.hint);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    QFont small = hint->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    hint->setFont(small);
    QPalette palette = hint->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    hint->setPalette(palette);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(18);
    stack->setContentsMargins(32, 24, 32, 24);
    stack->addLayout(grid);
    stack->setAlignment(grid, Qt::AlignHCenter);
    stack->addWidget(hint);
    // Fixed size: the content's own.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    m_grid = grid;
    m_hint = hint;
    m_stack = stack;
    showDesktopNote(content.note);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

int ShortcutsWindowWidget::textWidth() const
{
    // Texts under the rows wrap at the width of the rows rather than widening
    // the window.
    m_grid->invalidate();
    return qMax(m_grid->sizeHint().width(), 300);
}

void ShortcutsWindowWidget::showDesktopNote(const DesktopNote& note)
{
    if (m_note) {
        // Its button may be the one whose click asked for the new note.
        m_stack->removeWidget(m_note);
        m_note->hide();
        m_note->setParent(nullptr);
        m_note->deleteLater();
        m_note = nullptr;
    }
    if (!note.isEmpty()) {
        m_note = new QWidget;
        m_note->setObjectName(QStringLiteral("desktopNote"));
        auto* layout = new QVBoxLayout(m_note);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        auto* text = new QLabel(note.text);
        text->setObjectName(QStringLiteral("desktopNote.text"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter);
        layout->addWidget(text);
        if (!note.buttonTitle.isEmpty()) {
            auto* button = new QPushButton(withoutMnemonics(note.buttonTitle));
            button->setObjectName(QStringLiteral("desktopNote.button"));
            button->setAutoDefault(false);
            button->setEnabled(note.buttonEnabled);
            QObject::connect(button, &QPushButton::clicked, m_note, [onButton = note.onButton] {
                if (onButton)
                    onButton();
            });
            layout->addWidget(button, 0, Qt::AlignHCenter);
        }
        if (!note.commands.empty()) {
            auto* commands = new QGridLayout;
            commands->setHorizontalSpacing(8);
            commands->setVerticalSpacing(6);
            int row = 0;
            for (const DesktopNote::Command& command : note.commands) {
                auto* label = new QLabel(command.label);
                label->setTextFormat(Qt::PlainText);
                commands->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
                // Read-only text: selected with the mouse or the keyboard and
                // copied as usual, or with the button beside it.
                auto* line = new QLineEdit(command.commandLine);
                line->setObjectName(QStringLiteral("desktopNote.command.%1").arg(row));
                line->setReadOnly(true);
                line->setAccessibleName(command.label);
                const int wanted = line->fontMetrics().horizontalAdvance(command.commandLine) + 16;
                line->setMinimumWidth(qBound(160, wanted, 480));
                line->setCursorPosition(0);
                label->setBuddy(line);
                commands->addWidget(line, row, 1);
                auto* copy = new QPushButton(withoutMnemonics(note.copyTitle));
                copy->setObjectName(QStringLiteral("desktopNote.copy.%1").arg(row));
                copy->setAutoDefault(false);
                copy->setAccessibleDescription(command.label);
                QObject::connect(copy, &QPushButton::clicked, m_note, [text = command.commandLine] {
                    Pasteboard::shared().setString(text);
                });
                commands->addWidget(copy, row, 2);
                ++row;
            }
            layout->addLayout(commands);
        }
        m_stack->addWidget(m_note);
        text->setFixedWidth(qMax(textWidth(), layout->sizeHint().width()));
    }
    m_hint->setFixedWidth(textWidth());
    m_stack->activate();
    adjustSize();
}

void ShortcutsWindowWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    writeExactTitle();
}

void ShortcutsWindowWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        writeExactTitle();
}

void ShortcutsWindowWidget::writeExactTitle()
{
    // Qt's xcb window writes the title into _NET_WM_NAME with " — " and the
    // application's display name after it; the window's title is its own
    // localised title and nothing else, so the property is written again here
    // (WM_NAME already holds the bare title).
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    auto atom = [connection](const char* name) -> xcb_atom_t {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (netWmName == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    const QByteArray title = windowTitle().toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(winId()), netWmName, utf8, 8,
                        uint32_t(title.size()), title.constData());
    xcb_flush(connection);
}

void ShortcutsWindowWidget::showAndActivate()
{
    show();
    raise();
    activateWindow();
}

void ShortcutsWindowWidget::clearFirstResponder()
{
    QWidget* focused = focusWidget();
    if (!focused)
        return;
    focused->clearFocus();
    if (auto* button = qobject_cast<RecorderButton*>(focused))
        button->resign();
}

void ShortcutsWindowWidget::closeEvent(QCloseEvent* event)
{
    if (const auto willClose = m_onWillClose)
        willClose();
    event->accept(); // hides; the window lives on
}

} // namespace linux_

std::unique_ptr<ShortcutsWindow> ShortcutsWindow::create(Content content)
{
    return std::make_unique<linux_::ShortcutsWindowWidget>(std::move(content));
}

} // namespace velmora::platform
