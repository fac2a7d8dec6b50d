// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace velmora::test {

// The session's accessibility bus (at-spi-bus-launcher from at-spi2-core, with
// the registry it starts), as a screen reader finds it, and a reader on it:
// support/atspi-client (pyatspi). The program under test (this process) is
// made to join it as it would when a screen reader runs.
class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Starts the bus and waits until this process's accessibility bridge is
    // on it; false (with `error()`) when it does not come up.
    bool start();
    const QString& error() const { return m_error; }

    // This process's accessible tree as the reader sees it (see atspi-client);
    // null on failure (with `error()`).
    QJsonValue dump();
    // Presses each key (xdotool names) and returns, per key, the object the
    // focus moved to ({"name", "role"}), or null when no focus event came.
    QJsonValue focusAfterKeys(const QStringList& keys);

private:
    QJsonValue runClient(const QStringList& arguments);

    std::unique_ptr<QProcess> m_launcher;
    QString m_error;
};

// The first node (depth first) under `node` with this role, and this name when
// `name` is not null.
QJsonValue findAccessible(const QJsonValue& node, const QString& role, const QString& name = QString());
bool hasState(const QJsonValue& node, const QString& state);

} // namespace velmora::test
