// SPDX-License-Identifier: GPL-3.0-or-later
// Our sound server output on its own, behind a test tone, into a PulseAudio
// server of the test's own: the formats and channel layouts that reach the
// server, and a pause that silences the stream and a play that brings it back
// (the element must not wait on a stream that no longer plays).
#include "platform/linux/audio/PulseOutput.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/SoundServer.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

using test::waitUntil;

const QString sink = QStringLiteral("velmora_a");

class PulseOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gst_init(nullptr, nullptr);
        platform::linux_::registerPulseOutput();
    }
    void SetUp() override
    {
        sound = test::SoundServer::start(test::SoundServer::Kind::pulseAudio, {sink});
        ASSERT_TRUE(sound->running) << sound->log().toStdString();
    }
    void TearDown() override
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }
    // A tone of `caps` into the output, playing; the server's view of it.
    QMap<QString, QString> play(const char* caps)
    {
        const QByteArray description = QByteArray("audiotestsrc volume=0.5 ! ") + caps
            + " ! velmorapulseoutput buffer-time=500000 latency-time=250000"
              " stream-properties=\"props,media.name=(string)Tone\"";
        GError* error = nullptr;
        pipeline = gst_parse_launch(description.constData(), &error);
        EXPECT_EQ(error, nullptr) << (error ? error->message : "");
        if (error)
            g_error_free(error);
        if (!pipeline)
            return {};
        EXPECT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
        EXPECT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
        waitUntil([&] { return sound->sinkInputs().size() == 1; });
        const QList<QMap<QString, QString>> inputs = sound->sinkInputs();
        return inputs.size() == 1 ? inputs[0] : QMap<QString, QString>();
    }

    std::unique_ptr<test::SoundServer> sound;
    GstElement* pipeline = nullptr;
};

TEST_F(PulseOutputTest, TheServerGetsTheFormatAndChannelLayoutOfTheAudio)
{
    struct Case {
        const char* caps;
        const char* spec;
        const char* map;
    };
    const Case cases[] = {
        {"audio/x-raw,format=S16LE,rate=44100,channels=2", "s16le 2ch 44100Hz", "front-left,front-right"},
        {"audio/x-raw,format=F32LE,rate=48000,channels=1", "float32le 1ch 48000Hz", "mono"},
        // 5.1 as an AAC decoder gives it: GStreamer's positions, not the
        // server's default order for six channels.
        {"audio/x-raw,format=S32LE,rate=48000,channels=6,channel-mask=(bitmask)0x3f", "s32le 6ch 48000Hz",
         "front-left,front-right,front-center,lfe,rear-left,rear-right"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        const QMap<QString, QString> input = play(c.caps);
        EXPECT_EQ(input.value("sample spec"), QLatin1String(c.spec));
        EXPECT_EQ(input.value("channel map"), QLatin1String(c.map));
        EXPECT_EQ(input.value("media.name"), "Tone");
        TearDown();
        pipeline = nullptr;
        EXPECT_TRUE(waitUntil([&] { return sound->sinkInputs().isEmpty(); }));
    }
}

TEST_F(PulseOutputTest, APauseCorksTheStreamAndPlayingAgainIsHeard)
{
    ASSERT_EQ(play("audio/x-raw,format=S16LE,rate=44100,channels=2").value("corked"), "no");
    EXPECT_GT(sound->peakHeard(sink, 2000, 5000), 2000);

    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
    ASSERT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
    EXPECT_TRUE(waitUntil([&] { return sound->sinkInputs().value(0).value("corked") == "yes"; }));
    EXPECT_LT(sound->peakHeard(sink, 100, 1000), 100);

    ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);
    ASSERT_EQ(gst_element_get_state(pipeline, nullptr, nullptr, 5 * GST_SECOND), GST_STATE_CHANGE_SUCCESS);
    EXPECT_TRUE(waitUntil([&] { return sound->sinkInputs().value(0).value("corked") == "no"; }));
    EXPECT_GT(sound->peakHeard(sink, 2000, 5000), 2000);
}

} // namespace
} // namespace velmora
