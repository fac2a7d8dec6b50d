#include "media/RemoteCommands.h"

#include "manager/StationManager.h"
#include "platform/RemoteCommandCenter.h"
#include "playback/Player.h"

#include <QPointer>

#include <memory>

namespace velmora {

void installRemoteCommands(RemoteCommandTarget target)
{
    using Command = platform::RemoteCommandCenter::Command;
    auto& center = platform::RemoteCommandCenter::shared();
    const auto t = std::make_shared<const RemoteCommandTarget>(std::move(target));

    center.setEnabled(Command::nextTrack, false);
    center.setEnabled(Command::previousTrack, false);
    center.addHandler(Command::togglePlayPause, [t] { t->toggleStation(t->currentStation()); });
    // Starting the station that already plays would restart its stream.
    center.addHandler(Command::play, [t] {
        if (!t->isPlaying())
            t->playStation(t->currentStation());
    });
    const auto stop = [t] { t->stopRadio(); };
    center.addHandler(Command::pause, stop);
    center.addHandler(Command::stop, stop);
}

void installRemoteCommands(StationManager& stationManager)
{
    const QPointer<StationManager> manager(&stationManager);
    installRemoteCommands({
        [manager] { return manager ? manager->currentStation() : Station{}; },
        [manager] { return manager && manager->player().isPlaying(); },
        [manager](const Station& station) {
            if (manager)
                manager->playStation(station);
        },
        [manager](const Station& station) {
            if (manager)
                manager->toggleStation(station);
        },
        [manager] {
            if (manager)
                manager->stopRadio();
        },
    });
}

} // namespace velmora
