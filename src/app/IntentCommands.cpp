// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/IntentCommands.h"

#include "app/HelpText.h"

#include "intents/OpenMenuIntent.h"
#include "intents/PlayStationIntent.h"
#include "intents/StationEntity.h"
#include "intents/StopRadioIntent.h"
#include "intents/ToggleRadioIntent.h"
#include "intents/VelmoraShortcuts.h"
#include "platform/Application.h"
#include "platform/BusTexts.h"
#include "platform/Intents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <functional>

namespace velmora {
namespace {

using platform::IntentReply;
namespace errors = platform::intent_errors;

constexpr int exitOk = 0;
constexpr int exitUnreachable = 1;
constexpr int exitMisuse = 2;

// A started application gets this long to take its bus name.
constexpr int startTimeoutMs = 20000;

const char* const commands[] = {"play", "stop", "toggle", "menu", "stations", "shortcuts", "say"};

void printError(const QString& command, const QString& message)
{
    QTextStream(stderr) << "velmora " << command << ": " << message << Qt::endl;
}

int misuse(const QString& command, const QString& message)
{
    printError(command, message);
    return exitMisuse;
}

QString noArguments()
{
    //: velmora stop/toggle/shortcuts: the command was given arguments
    //% "takes no arguments"
    return qtTrId("cli.no.arguments");
}

bool isTransportError(const QString& error)
{
    return error == QLatin1String(errors::noSessionBus) || error == QLatin1String(errors::notRunning)
        || error == QLatin1String(errors::startFailed) || error == QLatin1String(errors::noReply);
}

// Starts this very program without arguments, detached, as the tray player;
// its process id, or 0.
qint64 startApplication()
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    return process.startDetached(&pid) ? pid : 0;
}

// Whether the process has ended (a detached child is reaped by someone
// else: gone, or a zombie until then).
bool hasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.read(4096);
    const qsizetype state = line.lastIndexOf(')') + 2; // after "pid (name) "
    return state <= 1 || state >= line.size() || line[state] == 'Z' || line[state] == 'X';
}

IntentReply notStarted()
{
    if (const auto reason = platform::lastStartFailure())
        return IntentReply::failure(errors::startFailed, platform::bus_texts::startFailed(*reason));
    //: velmora play/stop/…: no Velmora was running, and the one this command started did not come up
    //% "Velmora is not running and could not be started"
    return IntentReply::failure(errors::notRunning, qtTrId("cli.not.started"));
}

// Runs a request; when no Velmora runs and the bus cannot start one (no
// activation file installed), starts it by hand and asks again, unless the
// program it started ends first: then at once with the reason it gave.
IntentReply withApplication(const std::function<IntentReply()>& request)
{
    IntentReply reply = request();
    if (reply.error != QLatin1String(errors::notRunning))
        return reply;
    auto& service = platform::IntentService::shared();
    const qint64 pid = startApplication();
    if (!pid)
        return notStarted();
    const QDeadlineTimer deadline(startTimeoutMs);
    for (;;) {
        if (service.waitForApplication(0))
            return request();
        if (hasEnded(pid))
            // Another instance may have taken the name just as this one gave up.
            return service.waitForApplication(0) ? request() : notStarted();
        if (deadline.hasExpired())
            return notStarted();
        QThread::msleep(20);
    }
}

// The line for a failed request, in this process's language (the
// application may run in another one): made here from the error's name and
// what was asked. Transport failures already come in this language (the bus
// client is this process); anything else, which the command line does not
// provoke, is the application's own message.
QString failureText(const IntentReply& reply, const QString& asked)
{
    if (reply.error == QLatin1String(errors::unknownEntity)) {
        if (!platform::isSearchableText(asked)) {
            //: velmora play: the station text is longer than any station name; %1 is its length, always more than 1024
            //% "no station matches a text of %1 characters"
            return qtTrId("cli.station.too.long").arg(asked.size());
        }
        //: velmora play: no station has this id or name; %1 is what the user typed
        //% "no station matches “%1”"
        return qtTrId("cli.station.unknown").arg(asked);
    }
    if (reply.error == QLatin1String(errors::ambiguousEntity)) {
        // The names that the text matches, as `stations --search` lists them.
        const IntentReply matches =
            platform::IntentService::shared().entities(QString::fromLatin1(StationEntity::typeName), asked);
        QStringList names;
        for (const QVariantMap& item : matches.items)
            names << item.value(QStringLiteral("title")).toString();
        if (names.isEmpty())
            return reply.message;
        //: velmora play: the text is part of several station names; %1 is what the user typed, %2 the names, separated by commas
        //% "“%1” matches several stations: %2"
        return qtTrId("cli.station.ambiguous").arg(asked, names.join(QStringLiteral(", ")));
    }
    if (reply.error == QLatin1String(errors::unknownPhrase)) {
        if (!platform::isSearchableText(asked)) {
            //: velmora say: the phrase is longer than any shortcut phrase; %1 is its length, always more than 1024
            //% "no shortcut phrase has %1 characters"
            return qtTrId("cli.phrase.too.long").arg(asked.size());
        }
        //: velmora say: the phrase is none of those that "velmora shortcuts" lists; %1 is what the user typed
        //% "no shortcut phrase “%1”"
        return qtTrId("cli.phrase.unknown").arg(asked);
    }
    return reply.message;
}

int finish(const QString& command, const IntentReply& reply, const QString& asked = {})
{
    if (reply.ok())
        return exitOk;
    printError(command, failureText(reply, asked));
    return isTransportError(reply.error) ? exitUnreachable : exitMisuse;
}

int performIntent(const QString& command, const QString& intent, const QVariantMap& parameters,
                  const QString& asked = {})
{
    return finish(command, withApplication([&] { return platform::IntentService::shared().perform(intent, parameters); }),
                  asked);
}

int listStations(const QString& command, const QStringList& args)
{
    std::optional<QString> search;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--search")) {
            if (i + 1 == args.size())
                //: velmora stations: --search was the last argument; "--search" is the option and stays
                //% "--search needs a text"
                return misuse(command, qtTrId("cli.search.needs.text"));
            search = args[++i];
        } else if (arg.startsWith(QLatin1String("--search="))) {
            search = arg.mid(9);
        } else {
            //: velmora stations: an argument that is no option of the command; %1 is that argument
            //% "unexpected argument “%1”"
            return misuse(command, qtTrId("cli.unexpected.argument").arg(arg));
        }
    }
    const QString type = QString::fromLatin1(StationEntity::typeName);
    const IntentReply reply =
        withApplication([&] { return platform::IntentService::shared().entities(type, search); });
    if (!reply.ok())
        return finish(command, reply);
    QTextStream out(stdout);
    for (const QVariantMap& item : reply.items)
        out << item.value(QStringLiteral("id")).toString() << '\t' << item.value(QStringLiteral("title")).toString()
            << '\n';
    return exitOk;
}

// The title of each intent's group, in this process's language.
QHash<QString, QString> shortcutTitles()
{
    QHash<QString, QString> titles;
    for (const platform::AppShortcut& shortcut : VelmoraShortcuts().appShortcuts())
        titles.insert(shortcut.intent.name, shortcut.shortTitle.text());
    return titles;
}

int listShortcuts(const QString& command)
{
    const IntentReply reply = withApplication([] { return platform::IntentService::shared().shortcuts(); });
    if (!reply.ok())
        return finish(command, reply);
    const QHash<QString, QString> titles = shortcutTitles();
    QTextStream out(stdout);
    QString group;
    for (const QVariantMap& item : reply.items) {
        const QString title = titles.value(item.value(QStringLiteral("intent")).toString(),
                                           item.value(QStringLiteral("shortTitle")).toString());
        if (title != group) {
            group = title;
            out << title << ":\n";
        }
        out << "  " << item.value(QStringLiteral("phrase")).toString() << '\n';
    }
    return exitOk;
}

int runCommand(QStringList args)
{
    const QString command = args.takeFirst();

    if (command == QLatin1String("play")) {
        const QString station = args.join(QLatin1Char(' ')).trimmed();
        if (station.isEmpty())
            //: velmora play: no station was given. "velmora stations" is a command and stays
            //% "which station? “velmora stations” lists them"
            return misuse(command, qtTrId("cli.play.no.station"));
        return performIntent(command, QString::fromLatin1(PlayStationIntent::name),
                             {{QStringLiteral("station"), station}}, station);
    }
    if (command == QLatin1String("stop") || command == QLatin1String("toggle") || command == QLatin1String("menu")) {
        if (!args.isEmpty())
            return misuse(command, noArguments());
        const char* intent = command == QLatin1String("stop")     ? StopRadioIntent::name
                             : command == QLatin1String("toggle") ? ToggleRadioIntent::name
                                                                  : OpenMenuIntent::name;
        return performIntent(command, QString::fromLatin1(intent), {});
    }
    if (command == QLatin1String("stations"))
        return listStations(command, args);
    if (command == QLatin1String("shortcuts")) {
        if (!args.isEmpty())
            return misuse(command, noArguments());
        return listShortcuts(command);
    }
    // say
    const QString phrase = args.join(QLatin1Char(' ')).simplified();
    if (phrase.isEmpty())
        //: velmora say: no phrase was given. "velmora shortcuts" is a command and stays
        //% "which phrase? “velmora shortcuts” lists them"
        return misuse(command, qtTrId("cli.say.no.phrase"));
    return finish(command, withApplication([&] { return platform::IntentService::shared().performPhrase(phrase); }),
                  phrase);
}

} // namespace

bool IntentCommands::handles(const char* command)
{
    for (const char* known : commands) {
        if (!std::strcmp(command, known))
            return true;
    }
    return false;
}

QString IntentCommands::usage()
{
    //: velmora --help: heading of the intent commands
    //% "Intents (each starts Velmora when it is not running):"
    return qtTrId("cli.help.intents") + u'\n'
        + helpTable({
            //: velmora --help: how to call the play command. "play" is the command and stays; STATION may be translated (in capitals, as elsewhere in the help)
            //% "play STATION"
            {qtTrId("cli.help.play.syntax"),
             //: velmora --help: what "velmora play" does
             //% "play a station, given by its id or its name"
             qtTrId("cli.help.play")},
            //: velmora --help: what "velmora stop" does
            //% "stop the radio"
            {QStringLiteral("stop"), qtTrId("cli.help.stop")},
            //: velmora --help: what "velmora toggle" does
            //% "play the last station, or stop the radio"
            {QStringLiteral("toggle"), qtTrId("cli.help.toggle")},
            //: velmora --help: what "velmora menu" does
            //% "open Velmora's menu at its tray icon (or close it)"
            {QStringLiteral("menu"), qtTrId("cli.help.menu")},
            //: velmora --help: how to call the stations command. "stations" and "--search" stay; TEXT may be translated (in capitals)
            //% "stations [--search TEXT]"
            {qtTrId("cli.help.stations.syntax"),
             //: velmora --help: what "velmora stations" does; TEXT as in "stations [--search TEXT]"
             //% "list the stations (id and name), or those whose name contains TEXT (case and accents ignored)"
             qtTrId("cli.help.stations")},
            //: velmora --help: what "velmora shortcuts" does. "say" is a command and stays
            //% "list the phrases that “say” understands"
            {QStringLiteral("shortcuts"), qtTrId("cli.help.shortcuts")},
            //: velmora --help: how to call the say command. "say" is the command and stays; PHRASE may be translated (in capitals)
            //% "say PHRASE"
            {qtTrId("cli.help.say.syntax"),
             //: velmora --help: what "velmora say" does; the example command and its phrase stay in English (the phrases are English)
             //% "perform a phrase, e.g. velmora say \"Play Jazz in Velmora\""
             qtTrId("cli.help.say")},
        });
}

int IntentCommands::run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int status = runCommand(QCoreApplication::arguments().mid(1));
    // The bus proxy goes while the application object still lives: torn down
    // later, among the statics, it races the bus thread over freed types.
    platform::IntentService::install(nullptr);
    return status;
}

} // namespace velmora
