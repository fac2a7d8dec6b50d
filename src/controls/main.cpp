// velmora-control: pressing the companion control. Without arguments it asks
// Velmora to play the last station or stop the radio; --describe prints the
// control's configuration.
#include "RadioControl.h"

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
        out << "Usage: velmora-control [--describe]\n"
               "\n"
               "Plays the last station in Velmora, or stops the radio (starting Velmora\n"
               "when it is not running). --describe prints the control's configuration.\n";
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
        err << "velmora-control: unknown argument \"" << args.first() << "\"; try 'velmora-control --help'" << Qt::endl;
        return 2;
    }
    QString error;
    if (!RadioControl::press(&error)) {
        err << "velmora-control: " << error << Qt::endl;
        return 1;
    }
    return 0;
}
