// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "intents/VelmoraShortcuts.h"
#include "platform/Intents.h"

#include <QStringList>

namespace velmora::test {

// The application's shortcuts, intents and phrases, with actions that only
// write down what they were asked to do ("PlayStationIntent jazz",
// "StopRadioIntent"): for checking the framework and its transport apart from
// the station manager.
class RecordingShortcuts final : public platform::AppShortcutsProvider {
public:
    static QStringList& log()
    {
        static QStringList performed;
        return performed;
    }

    QList<platform::AppShortcut> appShortcuts() const override
    {
        QList<platform::AppShortcut> shortcuts = VelmoraShortcuts().appShortcuts();
        for (platform::AppShortcut& shortcut : shortcuts) {
            shortcut.intent.make = [name = shortcut.intent.name](const platform::IntentArguments& arguments) {
                QStringList what{name};
                for (auto it = arguments.begin(); it != arguments.end(); ++it)
                    what << it->id;
                return std::unique_ptr<platform::AppIntent>(new Recorder(what.join(QLatin1Char(' '))));
            };
        }
        return shortcuts;
    }

private:
    class Recorder final : public platform::AppIntent {
    public:
        explicit Recorder(QString what) : m_what(std::move(what)) {}
        void perform() override { log().append(m_what); }

    private:
        QString m_what;
    };
};

} // namespace velmora::test
