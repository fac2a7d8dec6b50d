// SPDX-License-Identifier: GPL-3.0-or-later
// The copy commands against the desktop's real clipboard (the test session's
// own X server), read back the way another program would.
#include "MenubarTestSupport.h"

#include "platform/Pasteboard.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

using namespace velmora;
using namespace velmora::test;
using platform::MenuItem;

namespace {

// What another X client sees on the clipboard selection.
QString clipboardSeenByAnotherClient()
{
    // xclip asks the X server, which asks us: the same road as a paste
    // into another program. Our event loop must run meanwhile to answer.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o")});
    if (!waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000))
        return QStringLiteral("<xclip hung>");
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            GTEST_SKIP() << "needs a display";
        platform::Strings::setLanguage(QStringLiteral("en"));
        QGuiApplication::clipboard()->setText(QStringLiteral("before"), QClipboard::Clipboard);
    }
    void TearDown() override { platform::Strings::setLanguage(QString()); }

    FakePreferences prefs;
    FakeStatusBar bar;
};

TEST_F(MenuCommands, CopySongPutsItsDisplayText)
{
    struct Case {
        Label label;
        QString expected;
    };
    const Case cases[] = {
        {Label::ofSong(song("Vivoz", "Hello", QStringLiteral("Live"))), "Vivoz - Hello (Live)"},
        {Label::ofSong(song("", "News")), "News"},
        {Label::ofSong(song("AC/DC", "Back & <i>Black</i>")), "AC/DC - Back & <i>Black</i>"},
    };
    Menubar menubar;
    menubar.setPlayingStation(station("radiozurnal"));
    for (const Case& c : cases) {
        menubar.setSongRow(c.label);
        menubar.songItem().perform();
        EXPECT_EQ(clipboardSeenByAnotherClient(), c.expected);
        EXPECT_EQ(platform::Pasteboard::shared().string(), c.expected);
    }
}

TEST_F(MenuCommands, CopySongWithoutSongLeavesTheClipboard)
{
    Menubar menubar;
    for (const Label& label : {Label::playRadio(), Label::loading(), Label::notAvailable()}) {
        menubar.setSongRow(label);
        menubar.doCopySongToClipboard();
        EXPECT_EQ(clipboardSeenByAnotherClient(), "before");
    }
}

TEST_F(MenuCommands, CopyStreamLinkFollowsTheQualityInForce)
{
    Menubar menubar;
    MenuItem* copyRadiozurnal = nullptr;
    for (const auto& item : menubar.menu().items()) {
        auto* row = dynamic_cast<StationMenuItem*>(item.get());
        if (row && row->action().name == "doCopyStreamLink:" && row->station().id == "radiozurnal")
            copyRadiozurnal = row;
    }
    ASSERT_NE(copyRadiozurnal, nullptr);
    copyRadiozurnal->perform();
    EXPECT_TRUE(clipboardSeenByAnotherClient().endsWith("/radiozurnal.mp3")) << clipboardSeenByAnotherClient().toStdString();
    EXPECT_EQ(clipboardSeenByAnotherClient(), station("radiozurnal").normalStreamUrl.toString());

    // Choose the high quality in the Settings submenu; nothing plays.
    const platform::Menu& settings = *menubar.menu().items()[menubar.menu().items().size() - 3]->submenu();
    settings.items()[2]->perform();
    copyRadiozurnal->perform();
    EXPECT_TRUE(clipboardSeenByAnotherClient().endsWith("/radiozurnal_high.aac"));
    EXPECT_FALSE(menubar.playingStation());
}

TEST_F(MenuCommands, CopyClearsBeforeItWrites)
{
    // The clipboard holds only the plain text afterwards: no stale formats.
    auto* mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>old</b>"));
    mime->setText(QStringLiteral("old"));
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    Menubar menubar;
    menubar.setSongRow(Label::ofSong(song("A", "B")));
    menubar.doCopySongToClipboard();
    const QMimeData* now = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(now->hasHtml());
    EXPECT_EQ(now->text(), "A - B");
}

} // namespace
