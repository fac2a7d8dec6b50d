// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace velmora::test {

// Whether the program's menu is up: its one tall viewable window, asked of the
// X server on `display` (the tests' own when empty).
inline bool menuVisible(const QString& display = QString())
{
    QProcess x;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        x.setProcessEnvironment(env);
    }
    x.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                   QStringLiteral("for w in $(xdotool search --onlyvisible --classname velmora); do "
                                                  "xwininfo -id $w | grep -q 'Map State: IsViewable' && "
                                                  "xwininfo -id $w | sed -n 's/ *Height: //p'; done")});
    if (!x.waitForFinished(5000))
        return false;
    for (const QByteArray& h : x.readAllStandardOutput().split('\n'))
        if (h.trimmed().toInt() > 300)
            return true;
    return false;
}

} // namespace velmora::test
