// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Waiting for what a screenshot shows: Qt's paint of the shown windows.
#include "support/EventLoop.h"

#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QWidget>
#include <QWindow>

namespace velmora::test {

// Paints every shown window anew and waits until Qt has painted it and sent
// the pixels to the X server, where a screenshot (a request on the same
// connection, so answered after them) finds them.
inline bool paintShownWindows()
{
    struct Painted : QObject {
        QSet<QObject*> waiting;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                waiting.remove(watched);
            return false;
        }
    } painted;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed()) {
            painted.waiting.insert(widget);
            widget->installEventFilter(&painted);
            widget->update();
        }
    }
    const bool done = waitUntil([&] { return painted.waiting.isEmpty(); }, 5000);
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->removeEventFilter(&painted);
    return done && nextTurn();
}

} // namespace velmora::test
