// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a live stream that stutters or stalls for a moment still plays
// without a gap. Live servers send a few seconds of audio at once on connect
// and then pace at the bitrate, so the player runs that far behind the
// server; a hiccup shorter than that lead must not be heard.
//
// The output is a clocked fake sink. A gap is audio that reaches the sink
// later than its place on the pipeline clock: a device would have played
// silence meanwhile. Every rendered buffer is watched from the sink's own
// streaming thread (an emission hook on fakesink's "handoff"), so the
// player's pipeline needs nothing added for the test.
#include "platform/linux/audio/GstMediaPlayer.h"
#include "playback/Player.h"
#include "support/Broadcaster.h"
#include "support/EventLoop.h"
#include "support/FakePreferences.h"

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>

namespace velmora {
namespace {

using test::Broadcaster;
using test::spin;
using test::waitUntil;

constexpr int bytesPerSecond = 128 * 1000 / 8;
constexpr int burstBytes = 64 * 1024; // an Icecast server's default burst on connect
constexpr double burstSeconds = double(burstBytes) / bytesPerSecond;
// About what a sound device holds ahead: audio later than this is heard as a gap.
constexpr double toleranceSeconds = 0.2;

double seconds(GstClockTimeDiff time)
{
    return double(time) / GST_SECOND;
}

// How late the audio reached the fake sinks that signal hand-offs.
class OutputWatch {
public:
    OutputWatch()
    {
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        m_signal = g_signal_lookup("handoff", G_OBJECT_TYPE(sink));
        gst_object_unref(sink);
        m_hook = g_signal_add_emission_hook(m_signal, 0, &OutputWatch::rendered, this, nullptr);
    }
    ~OutputWatch()
    {
        g_signal_remove_emission_hook(m_signal, m_hook);
        if (m_sink)
            gst_object_unref(m_sink);
    }
    OutputWatch(const OutputWatch&) = delete;
    OutputWatch& operator=(const OutputWatch&) = delete;

    // Running time up to which audio has been rendered.
    double renderedSeconds() const
    {
        std::lock_guard lock(m_mutex);
        return seconds(GstClockTimeDiff(m_renderedUntil));
    }

    // The worst lateness: of any buffer rendered so far, or of the next one
    // if the sink is waiting for it past the end of the last.
    double worstGapSeconds() const
    {
        std::lock_guard lock(m_mutex);
        GstClockTimeDiff worst = m_worstLateness;
        if (m_sink) {
            if (GstClock* clock = gst_element_get_clock(m_sink)) {
                const GstClockTimeDiff now =
                    GST_CLOCK_DIFF(gst_element_get_base_time(m_sink), gst_clock_get_time(clock));
                worst = std::max(worst, now - GstClockTimeDiff(m_renderedUntil + m_latency));
                gst_object_unref(clock);
            }
        }
        return seconds(worst);
    }

    int buffers() const
    {
        std::lock_guard lock(m_mutex);
        return m_buffers;
    }

private:
    static gboolean rendered(GSignalInvocationHint*, guint count, const GValue* values, gpointer data)
    {
        if (count < 3)
            return TRUE;
        auto* self = static_cast<OutputWatch*>(data);
        auto* sink = GST_ELEMENT(g_value_get_object(&values[0]));
        auto* buffer = GST_BUFFER(g_value_get_boxed(&values[1]));
        auto* pad = GST_PAD(g_value_get_object(&values[2]));
        if (!GST_BUFFER_PTS_IS_VALID(buffer))
            return TRUE;
        GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
        GstClock* clock = gst_element_get_clock(sink);
        if (segmentEvent && clock) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(segmentEvent, &segment);
            const GstClockTime start = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            const GstClockTimeDiff now = GST_CLOCK_DIFF(gst_element_get_base_time(sink), gst_clock_get_time(clock));
            // The sink renders a buffer at its running time plus the pipeline's latency.
            const GstClockTime latency = gst_base_sink_get_latency(GST_BASE_SINK(sink));
            if (GST_CLOCK_TIME_IS_VALID(start)) {
                std::lock_guard lock(self->m_mutex);
                if (!self->m_sink)
                    self->m_sink = GST_ELEMENT(gst_object_ref(sink));
                if (self->m_sink == sink) {
                    self->m_latency = latency;
                    self->m_worstLateness = std::max(self->m_worstLateness, now - GstClockTimeDiff(start + latency));
                    const GstClockTime duration =
                        GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0;
                    self->m_renderedUntil = std::max(self->m_renderedUntil, start + duration);
                    ++self->m_buffers;
                }
            }
        }
        if (clock)
            gst_object_unref(clock);
        if (segmentEvent)
            gst_event_unref(segmentEvent);
        return TRUE;
    }

    guint m_signal = 0;
    gulong m_hook = 0;
    mutable std::mutex m_mutex;
    GstElement* m_sink = nullptr; // the first watched sink; later ones are ignored
    GstClockTime m_latency = 0;
    GstClockTimeDiff m_worstLateness = 0;
    GstClockTime m_renderedUntil = 0;
    int m_buffers = 0;
};

struct Hiccup {
    const char* name;
    double playSeconds; // before the stall
    double stallSeconds;
    bool heard;
};

void PrintTo(const Hiccup& hiccup, std::ostream* out)
{
    *out << hiccup.name;
}

class JitterTest : public ::testing::TestWithParam<Hiccup> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::linux_::GstMediaPlayer::ensureInitialised()); }

    JitterTest() { preferences.setString("audioSink", "fakesink sync=true signal-handoffs=true"); }

    test::FakePreferences preferences;
    OutputWatch output; // outlives the player, whose pipeline it watches
    Player player;
};

TEST_P(JitterTest, StallShorterThanTheBurstIsNotHeardLongerIs)
{
    const Hiccup hiccup = GetParam();
    // A jittery network: a quarter of every 700 ms nothing arrives, then the
    // server catches up.
    QJsonObject stream = Broadcaster::stream("tone-440-128.mp3", {"Umelec - Skladba"}, 16000, true);
    stream.insert("burst", burstBytes);
    stream.insert("jitter", QJsonObject{{"everyMs", 700}, {"pauseMs", 175}});
    Broadcaster broadcaster({{"paths", QJsonObject{{"/live.mp3", stream}}}});
    ASSERT_TRUE(broadcaster.isRunning()) << broadcaster.errorText().toStdString();

    bool audio = false;
    int failures = 0;
    player.onAudioStarted = [&] { audio = true; };
    player.onFailure = [&] { ++failures; };
    player.play(broadcaster.url("/live.mp3"), true);
    ASSERT_TRUE(waitUntil([&] { return audio; }));
    // The play before the stall and the stall itself are real time on
    // purpose: how long the output has been filled and then starved is the
    // hiccup being judged.
    spin(int(hiccup.playSeconds * 1000));

    ASSERT_TRUE(broadcaster.drop("/live.mp3", "stall")) << broadcaster.errorText().toStdString();
    spin(int(hiccup.stallSeconds * 1000));
    // What the server had sent before it went on: the output must get past
    // all of it, and a second beyond, for the whole hiccup to be judged.
    const double sentSeconds =
        broadcaster.lastConnection("/live.mp3").value("audioBytes").toDouble() / bytesPerSecond;
    ASSERT_TRUE(broadcaster.drop("/live.mp3", "resume")) << broadcaster.errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return output.renderedSeconds() > sentSeconds + 1; }, 20000))
        << "rendered " << output.renderedSeconds() << " s of " << sentSeconds << " s sent";

    const double gap = output.worstGapSeconds();
    player.stop();
    RecordProperty("worstGapSeconds", std::to_string(gap));
    EXPECT_EQ(failures, 0);
    EXPECT_GT(output.buffers(), 20); // the sink gets the audio in 250 ms buffers
    if (hiccup.heard) {
        // The output ran dry for about the part of the stall the burst did not cover.
        EXPECT_GT(gap, (hiccup.stallSeconds - burstSeconds) / 2) << "a stall longer than the burst went unnoticed";
    } else {
        EXPECT_LT(gap, toleranceSeconds) << "the output was " << gap << " s late";
    }
}

INSTANTIATE_TEST_SUITE_P(Hiccups, JitterTest,
                         ::testing::Values(Hiccup{"StallOfASecondAndAHalf", 2.0, 1.5, false},
                                           Hiccup{"StallOfThreeSeconds", 1.0, 3.0, false},
                                           Hiccup{"StallLongerThanTheBurst", 1.0, burstSeconds + 2.0, true}),
                         [](const ::testing::TestParamInfo<Hiccup>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
