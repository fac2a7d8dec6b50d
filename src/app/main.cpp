// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AppDelegate.h"
#include "app/HelpText.h"
#include "app/IntentCommands.h"
#include "app/NowCommand.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

// Needs the application object: the texts are looked up in its translators.
QString usage()
{
    using velmora::helpParagraph;
    using velmora::helpTable;
    //: First line of "velmora --help". "velmora" is the program and stays; COMMAND and ARGS stand for what the user types and may be translated (keep them in capitals, the same words as in the rest of the help)
    //% "Usage: velmora [COMMAND] [ARGS]"
    QString text = qtTrId("cli.help.usage") + QStringLiteral("\n\n");
    //: velmora --help: what the program does when it is run without a command
    //% "Without a command, starts the tray radio player."
    text += helpParagraph(qtTrId("cli.help.no.command")) + u'\n';
    //: velmora --help: heading of the list of commands
    //% "Commands:"
    text += qtTrId("cli.help.commands") + u'\n';
    text += helpTable({
        //: velmora --help: how to call the now command. "now" is the command and stays; STATION may be translated (in capitals)
        //% "now [STATION]"
        {qtTrId("cli.help.now.syntax"),
         //: velmora --help: what "velmora now" does
         //% "print the song on air (station id or name; default: the last station)"
         qtTrId("cli.help.now")},
    });
    //: velmora --help: heading of the list of options
    //% "Options:"
    text += u'\n' + qtTrId("cli.help.options") + u'\n';
    text += helpTable({
        //: velmora --help: what the --help option does
        //% "show this help and exit"
        {QStringLiteral("-h, --help"), qtTrId("cli.help.help")},
        //: velmora --help: what the --version option does
        //% "show the version and exit"
        {QStringLiteral("-V, --version"), qtTrId("cli.help.version")},
    });
    return text + u'\n' + velmora::IntentCommands::usage();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 1)
        return velmora::applicationMain(argc, argv);
    if (argc > 1 && !std::strcmp(argv[1], "now")) {
        QCoreApplication app(argc, argv);
        return velmora::runNowCommand(QCoreApplication::arguments().mid(2));
    }
    if (argc > 1 && velmora::IntentCommands::handles(argv[1]))
        return velmora::IntentCommands::run(argc, argv);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h")) {
            QTextStream(stdout) << usage();
            return 0;
        }
        if (args[i] == QLatin1String("--version") || args[i] == QLatin1String("-V")) {
            std::printf("velmora %s\n", VELMORA_VERSION);
            return 0;
        }
    }
    //: velmora: the first word on the command line is no command or option; %1 is that word. "velmora --help" is a command and stays
    //% "unknown argument “%1”; try “velmora --help”"
    QTextStream(stderr) << "velmora: " << qtTrId("cli.unknown.argument").arg(args.value(1)) << Qt::endl;
    return 2;
}
