// SPDX-License-Identifier: GPL-3.0-or-later
// The stream as the desktop's sound server sees it, on PulseAudio and on
// PipeWire (with WirePlumber and pipewire-pulse): servers of the test's own
// with two null sinks, and no audioSink setting, so the engine plays into
// whatever the default output picks.
#include "platform/linux/audio/GstMediaPlayer.h"
#include "platform/linux/audio/PulseOutput.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"
#include "support/QtPrinters.h"
#include "support/SoundServer.h"

#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using platform::StreamId;
using platform::linux_::GstMediaPlayer;
using test::Broadcaster;
using test::waitUntil;

const QString sinkA = QStringLiteral("velmora_a");
const QString sinkB = QStringLiteral("velmora_b");

using Server = test::SoundServer::Kind;

class MixerTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override
    {
        sound = test::SoundServer::start(GetParam(), {sinkA, sinkB});
        ASSERT_TRUE(sound->running) << sound->log().toStdString();
        ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();
        player.onRendering = [&](StreamId id) { rendered.append(id); };
        player.onFailure = [&](StreamId id) { failed.append(id); };
    }
    // Plays into the default output until the audio reaches it.
    void playDevin()
    {
        id = player.play(broadcaster.url("/devin.mp3"), true, QStringLiteral("Rádio Devín"));
        ASSERT_TRUE(waitUntil([&] { return !rendered.isEmpty() || !failed.isEmpty(); }, 20000));
        ASSERT_TRUE(failed.isEmpty());
        ASSERT_TRUE(waitUntil([&] { return sound->sinkOfTheStream() == sinkA; })) << sound->sinkInputs().size();
    }

    std::unique_ptr<test::SoundServer> sound;
    test::FakePreferences preferences; // no audioSink: the desktop's default output
    Broadcaster broadcaster{QJsonObject{
        {"paths", QJsonObject{{"/devin.mp3", Broadcaster::stream("tone-440-128.mp3", {"A - B"}, 8000, true)}}}}};
    GstMediaPlayer player;
    StreamId id = 0;
    QList<StreamId> rendered;
    QList<StreamId> failed;
};

TEST_P(MixerTest, TheStreamCarriesTheProgramAndStationNamesAndIsHeard)
{
    playDevin();
    EXPECT_TRUE(player.pipelineElements().contains(QLatin1String(velmora::platform::linux_::pulseOutputFactory)))
        << player.pipelineElements().join(' ').toStdString();

    const QList<QMap<QString, QString>> inputs = sound->sinkInputs();
    ASSERT_EQ(inputs.size(), 1);
    const QMap<QString, QString>& properties = inputs[0];
    EXPECT_EQ(properties.value("application.name"), "Velmora");
    EXPECT_EQ(properties.value("application.icon_name"), "velmora");
    EXPECT_EQ(properties.value("application.id"), "app.velmora.Velmora");
    EXPECT_EQ(properties.value("media.role"), "music");
    // Neither the song nor anything else the stream's tags say renames it.
    EXPECT_EQ(properties.value("media.name"), QStringLiteral("Rádio Devín"));

    // The tone is there at the sink's monitor (the generated tones peak near
    // a third of full scale), and nothing on the other sink.
    EXPECT_GT(sound->peakHeard(sinkA, 2000, 10000), 2000);
    EXPECT_LT(sound->peakHeard(sinkB, 100, 500), 100);

    player.stop();
    EXPECT_TRUE(waitUntil([&] { return sound->sinkInputs().isEmpty(); }));
}

TEST_P(MixerTest, FollowsTheDefaultSinkAndOutlivesItsSink)
{
    playDevin();
    sound->pactl({QStringLiteral("set-default-sink"), sinkB});
    ASSERT_TRUE(waitUntil([&] { return sound->sinkOfTheStream() == sinkB; })) << sound->sinkOfTheStream().toStdString();
    EXPECT_GT(sound->peakHeard(sinkB, 2000, 5000), 2000);

    // Its sink goes: the stream moves on to what is left and plays on.
    ASSERT_TRUE(sound->removeSink(sinkB));
    ASSERT_TRUE(waitUntil([&] { return !sound->sinkOfTheStream().isEmpty() && sound->sinkOfTheStream() != sinkB; }))
        << sound->sinkInputs().size();
    EXPECT_GT(sound->peakHeard(sound->sinkOfTheStream(), 2000, 5000), 2000);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(player.isRendering());
}

TEST_P(MixerTest, TheStreamFailsWhenTheServerDies)
{
    playDevin();
    sound->kill();
    // The sound server's client notices a closed socket at once; the bound is
    // only there to end the test if it never does.
    EXPECT_TRUE(waitUntil([&] { return failed == QList<StreamId>{id}; }, 5000)) << failed.size();
    EXPECT_FALSE(player.isRendering());
}

INSTANTIATE_TEST_SUITE_P(Servers, MixerTest, ::testing::Values(Server::pulseAudio, Server::pipeWire),
                         [](const auto& info) {
                             return std::string(info.param == Server::pulseAudio ? "PulseAudio" : "PipeWire");
                         });

} // namespace
} // namespace velmora
