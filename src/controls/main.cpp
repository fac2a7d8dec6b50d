// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-control: pressing the companion control. Without arguments it asks
// Velmora to play the last station or stop the radio; --describe prints the
// control's configuration (its keys are for scripts and stay English, the
// values are in the user's language).
#include "RadioControl.h"
#include "app/HelpText.h"

#include <QCoreApplication>
#include <QTextStream>

using velmora::controls::RadioControl;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")}) {
        //: First line of "velmora-control --help"; the program and its option stay as they are
        //% "Usage: velmora-control [--describe]"
        const QString usage = qtTrId("control.help.usage");
        //: velmora-control --help: what the control does; "--describe" is its option and stays
        //% "Plays the last station in Velmora, or stops the radio (starting Velmora when it is not running). --describe prints the control's configuration."
        const QString what = qtTrId("control.help");
        out << usage << "\n\n" << velmora::helpParagraph(what);
        return 0;
    }
    if (args == QStringList{QStringLiteral("--describe")}) {
        const auto c = RadioControl::configuration();
        out << "kind: " << c.kind << '\n'
            << "label: " << c.label << '\n'
            << "image: " << c.systemImage << '\n'
            << "name: " << c.displayName << '\n'
            << "description: " << c.description << '\n'
            << "action: " << c.action << '\n';
        return 0;
    }
    if (!args.isEmpty()) {
        //: velmora-control: an argument that is not its option; %1 is that argument. "velmora-control --help" is a command and stays
        //% "unknown argument “%1”; try “velmora-control --help”"
        err << "velmora-control: " << qtTrId("control.unknown.argument").arg(args.first()) << Qt::endl;
        return 2;
    }
    QString error;
    if (!RadioControl::press(&error)) {
        err << "velmora-control: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
