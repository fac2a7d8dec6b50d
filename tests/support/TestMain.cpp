// SPDX-License-Identifier: GPL-3.0-or-later
// One main for every test executable: GoogleTest inside a Qt application, so
// that tests can run the real event loop (QApplication when a display exists).
#include "platform/Intents.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (qEnvironmentVariableIsSet("DISPLAY"))
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const int status = RUN_ALL_TESTS();
    // As the program does at its end: the intents service that a test served
    // goes off the bus while the application object still lives.
    velmora::platform::IntentService::install(nullptr);
    return status;
}
