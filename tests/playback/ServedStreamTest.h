// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/Broadcaster.h"
#include "support/FakePreferences.h"

#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

// Streams from the test broadcaster on loopback, decoded for real into a
// clock-synced fake sink: at the stream's pace, and silent.
class ServedStreamTest : public ::testing::Test {
protected:
    ServedStreamTest() { preferences.setString("audioSink", "fakesink sync=true"); }

    void serve(const QJsonObject& paths)
    {
        broadcaster = std::make_unique<Broadcaster>(QJsonObject{{"paths", paths}});
        ASSERT_TRUE(broadcaster->isRunning()) << broadcaster->errorText().toStdString();
    }
    QUrl url(const QString& path) const { return broadcaster->url(path); }

    FakePreferences preferences;
    std::unique_ptr<Broadcaster> broadcaster;
};

} // namespace velmora::test
