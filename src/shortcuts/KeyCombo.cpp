#include "shortcuts/KeyCombo.h"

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
        QHash<qint64, QString> table{
            {49, QStringLiteral("Space")}, {36, QStringLiteral("↩")},  {48, QStringLiteral("⇥")},
            {53, QStringLiteral("⎋")},     {51, QStringLiteral("⌫")},  {117, QStringLiteral("⌦")},
            {123, QStringLiteral("←")},    {124, QStringLiteral("→")}, {126, QStringLiteral("↑")},
            {125, QStringLiteral("↓")},    {115, QStringLiteral("↖")}, {119, QStringLiteral("↘")},
            {116, QStringLiteral("⇞")},    {121, QStringLiteral("⇟")},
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

QString KeyCombo::displayString() const
{
    QString text = modifier::symbols(modifiers);
    const auto name = specialKeyNames().constFind(keyCode);
    text += name != specialKeyNames().constEnd() ? *name : characters.toUpper();
    return text;
}

} // namespace velmora
