// Scratch: child mode only for now.
#include "playback/Player.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace velmora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QUrl url(args.value(1));
    const double seconds = args.value(2, "10").toDouble();
    Player player;
    QElapsedTimer clock;
    int titles = 0;
    player.onAudioStarted = [&] { std::printf("audio %.3f\n", clock.nsecsElapsed() / 1e9); std::fflush(stdout); };
    player.onStreamTitle = [&](const QString& t) { ++titles; std::printf("title %s\n", qPrintable(t)); std::fflush(stdout); };
    player.onFailure = [&] { std::printf("failure %.3f\n", clock.nsecsElapsed() / 1e9); std::fflush(stdout); };
    clock.start();
    player.play(url, args.value(3) != "notitles");
    std::printf("play returned %.3f\n", clock.nsecsElapsed() / 1e9);
    QTimer::singleShot(int(seconds * 1000), &app, [&] { QElapsedTimer t; t.start(); player.stop(); std::printf("stop took %.3f\n", t.nsecsElapsed()/1e9); app.quit(); });
    return app.exec();
}
