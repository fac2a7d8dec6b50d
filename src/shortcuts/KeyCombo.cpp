// SPDX-License-Identifier: GPL-3.0-or-later
#include "shortcuts/KeyCombo.h"

#include <QCoreApplication>

#include <utility>

namespace velmora {

QString rawValue(HotKeyAction action)
{
    switch (action) {
    case HotKeyAction::togglePlayback:
        return QStringLiteral("togglePlayback");
    case HotKeyAction::showMenu:
        return QStringLiteral("showMenu");
    }
    return {};
}

quint32 hotKeyIdNumber(HotKeyAction action)
{
    return action == HotKeyAction::togglePlayback ? 1 : 2;
}

namespace {

// F1 … F20 in order.
constexpr std::array<qint64, 20> functionKeys{122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                              103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

} // namespace

const QHash<qint64, QString>& specialKeyNames()
{
    static const QHash<qint64, QString> names = [] {
        // Qt's names of these keys (QKeySequence's), which its catalogues translate.
        QHash<qint64, QString> table{
            {49, QStringLiteral("Space")}, {36, QStringLiteral("Return")}, {48, QStringLiteral("Tab")},
            {53, QStringLiteral("Esc")},   {51, QStringLiteral("Backspace")}, {117, QStringLiteral("Del")},
            {123, QStringLiteral("Left")}, {124, QStringLiteral("Right")}, {126, QStringLiteral("Up")},
            {125, QStringLiteral("Down")}, {115, QStringLiteral("Home")}, {119, QStringLiteral("End")},
            {116, QStringLiteral("PgUp")}, {121, QStringLiteral("PgDown")},
        };
        for (std::size_t i = 0; i < functionKeys.size(); ++i)
            table.insert(functionKeys[i], QStringLiteral("F%1").arg(i + 1));
        return table;
    }();
    return names;
}

const QSet<qint64>& functionKeyCodes()
{
    static const QSet<qint64> codes(functionKeys.begin(), functionKeys.end());
    return codes;
}

namespace {

QString keyDisplayName(const KeyCombo& combo)
{
    const auto name = specialKeyNames().constFind(combo.keyCode);
    if (name == specialKeyNames().constEnd())
        return combo.characters.toUpper();
    // In the user's language as Qt shows it (a variable context keeps the
    // lookup out of our own catalogues).
    const char* const qtContext = "QShortcut";
    return QCoreApplication::translate(qtContext, name->toLatin1().constData());
}

} // namespace

QString KeyCombo::displayString() const { return modifier::comboText(modifiers, keyDisplayName(*this)); }

QString hotKeyActionTitle(HotKeyAction action)
{
    if (action == HotKeyAction::togglePlayback) {
        //: Name of the shortcut that starts or stops the radio: the label of its row in the Keyboard Shortcuts window and its name in the desktop's own list of shortcuts
        //% "Toggle radio stream"
        return qtTrId("shortcut.toggle");
    }
    //: Name of the shortcut that opens the application's menu in the tray: the label of its row in the Keyboard Shortcuts window and its name in the desktop's own list of shortcuts
    //% "Open Velmora"
    return qtTrId("shortcut.open");
}

} // namespace velmora
