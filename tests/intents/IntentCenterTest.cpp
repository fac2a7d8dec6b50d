// SPDX-License-Identifier: GPL-3.0-or-later
#include "intents/PlayStationIntent.h"
#include "intents/StopRadioIntent.h"
#include "intents/ToggleRadioIntent.h"
#include "intents/VelmoraShortcuts.h"
#include "intents/RecordingIntents.h"
#include "platform/Intents.h"
#include "platform/Strings.h"
#include "support/FakeIntentService.h"
#include "support/FakePreferences.h"

#include <gtest/gtest.h>

using namespace velmora;
using platform::IntentCenter;
using platform::IntentKind;

namespace {

// The center and the shortcut log are reached through static accessors, so their state outlives a
// test. The fixture resets both before each test, while GoogleTest builds a new fixture object,
// and with it new fakes, for every test.
class IntentCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // After a reset the center holds no phrases and knows no intents, which is the state
        // RefreshingFillsThePhrasesWithEveryStation checks before its first refresh.
        IntentCenter::shared().reset();
        // Entries left by an earlier test would break the exact list comparisons and the isEmpty
        // checks on the log.
        test::RecordingShortcuts::log().clear();
    }
    // Members are destroyed after TearDown, so the center is reset while the fakes still exist.
    void TearDown() override { IntentCenter::shared().reset(); }

    test::FakePreferences prefs;
    // No test hands this object to the center, yet the tests read its counters after a refresh, so
    // it has to be alive before the first updateAppShortcutParameters call.
    test::FakeIntentService service;
};

// Reads the declarations straight from appShortcuts(), without the center. The list order matters,
// because the phrases built from it later come out in the same order.
TEST_F(IntentCenterTest, DeclarationsOfTheFourIntents)
{
    const auto shortcuts = VelmoraShortcuts().appShortcuts();
    // An ASSERT, since the indexing below would run past the end of a shorter list.
    ASSERT_EQ(shortcuts.size(), 4);

    // Refers into the local list, which stays alive and unchanged to the end of the test.
    const auto& play = shortcuts[0];
    EXPECT_EQ(play.intent.name, QStringLiteral("PlayStationIntent"));
    EXPECT_EQ(play.intent.kind, IntentKind::audioPlayback);
    EXPECT_EQ(play.intent.title.key, QStringLiteral("intent.play.station"));
    ASSERT_EQ(play.intent.parameters.size(), 1);
    EXPECT_EQ(play.intent.parameters[0].name, QStringLiteral("station"));
    EXPECT_EQ(play.intent.parameters[0].title.key, QStringLiteral("intent.station"));
    // This type name is the one callers pass to entities() to list or search stations.
    EXPECT_EQ(play.intent.parameters[0].type->name, QStringLiteral("StationEntity"));
    // The placeholder carries the name of the parameter declared above, station.
    EXPECT_EQ(play.intent.parameterSummary, QStringLiteral("Play ${station}"));
    // Declared phrases keep their placeholders. A refresh of the center replaces them, so each of
    // these two becomes one phrase per station.
    EXPECT_EQ(play.phrases, (QStringList{QStringLiteral("Play ${station} in ${applicationName}"),
                                         QStringLiteral("Listen to ${station} in ${applicationName}")}));
    EXPECT_EQ(play.shortTitle.key, QStringLiteral("intent.play.station"));
    EXPECT_EQ(play.systemImageName, QStringLiteral("radio"));

    const auto& toggle = shortcuts[1];
    EXPECT_EQ(toggle.intent.name, QStringLiteral("ToggleRadioIntent"));
    EXPECT_EQ(toggle.intent.kind, IntentKind::audioPlayback);
    EXPECT_EQ(toggle.intent.title.key, QStringLiteral("intent.toggle"));
    EXPECT_EQ(toggle.shortTitle.key, QStringLiteral("intent.toggle"));
    EXPECT_TRUE(toggle.intent.parameters.isEmpty());
    // There is no station placeholder here, so each text yields a single phrase. The first becomes
    // "Play Velmora", which must lead to the toggle and not be taken for a station request.
    EXPECT_EQ(toggle.phrases, (QStringList{QStringLiteral("Play ${applicationName}"),
                                           QStringLiteral("Toggle ${applicationName}")}));
    EXPECT_EQ(toggle.systemImageName, QStringLiteral("playpause.fill"));

    const auto& stop = shortcuts[2];
    EXPECT_EQ(stop.intent.name, QStringLiteral("StopRadioIntent"));
    EXPECT_EQ(stop.intent.kind, IntentKind::app); // not an audio-playback intent
    EXPECT_EQ(stop.intent.title.key, QStringLiteral("intent.stop"));
    EXPECT_EQ(stop.shortTitle.key, QStringLiteral("intent.stop"));
    EXPECT_EQ(stop.phrases, QStringList{QStringLiteral("Stop ${applicationName}")});
    EXPECT_EQ(stop.systemImageName, QStringLiteral("stop.fill"));

    const auto& menu = shortcuts[3];
    EXPECT_EQ(menu.intent.name, QStringLiteral("OpenMenuIntent"));
    EXPECT_EQ(menu.intent.kind, IntentKind::app);
    // Compares the resolved text where the other shortcuts compare keys, so it depends on the
    // default language still being active here.
    EXPECT_EQ(menu.intent.title.text(), QStringLiteral("Open Menu"));
    EXPECT_TRUE(menu.intent.parameters.isEmpty());
    EXPECT_EQ(menu.phrases, QStringList{QStringLiteral("Open ${applicationName}")});

    // Titles are in English by default (the English catalogue) and translated.
    EXPECT_EQ(play.intent.title.text(), QStringLiteral("Play Station"));
    EXPECT_EQ(toggle.intent.title.text(), QStringLiteral("Play or Stop Radio"));
    EXPECT_EQ(stop.intent.title.text(), QStringLiteral("Stop Radio"));
    // The shortcuts were built before this switch, so the checks that follow also show that text()
    // looks up the translation when called, not when the resource is created.
    platform::Strings::setLanguage(QStringLiteral("sk"));
    EXPECT_EQ(toggle.shortTitle.text(), QStringLiteral("Prehrať alebo zastaviť rádio"));
    platform::Strings::setLanguage(QStringLiteral("cs"));
    EXPECT_EQ(stop.shortTitle.text(), QStringLiteral("Zastavit rádio"));
    // The language is static state that SetUp does not restore, and later tests compare English
    // titles such as "Play Station". The EXPECT checks above do not end the test on failure, so
    // this line is still reached.
    platform::Strings::setLanguage({});
    // A key without a catalogue entry comes back unchanged as the text.
    EXPECT_EQ(platform::LocalizedStringResource{QStringLiteral("no.such.key")}.text(), QStringLiteral("no.such.key"));
}

TEST_F(IntentCenterTest, RefreshingFillsThePhrasesWithEveryStation)
{
    auto& center = IntentCenter::shared();
    EXPECT_TRUE(center.phrases().isEmpty());
    // Before the first refresh even a declared intent is refused as unknown.
    EXPECT_EQ(center.perform(QStringLiteral("StopRadioIntent"), {}).error, QStringLiteral("UnknownIntent"));

    VelmoraShortcuts::updateAppShortcutParameters();
    QStringList phrases;
    for (const auto& p : center.phrases())
        phrases << p.phrase;
    // Two play phrases times 14 stations give 28, then two for toggle, one for stop and one for
    // the menu, 32 in all. All stations of one phrase come before the next phrase, so Jazz, the
    // last station, sits at 13 and again at 14 + 13 = 27.
    ASSERT_EQ(phrases.size(), 14 + 14 + 2 + 1 + 1);
    EXPECT_EQ(phrases[0], QStringLiteral("Play Slovensko in Velmora"));
    EXPECT_EQ(phrases[2], QStringLiteral("Play Rádio_FM in Velmora"));
    EXPECT_EQ(phrases[13], QStringLiteral("Play Jazz in Velmora"));
    EXPECT_EQ(phrases[14], QStringLiteral("Listen to Slovensko in Velmora"));
    EXPECT_EQ(phrases[27], QStringLiteral("Listen to Jazz in Velmora"));
    EXPECT_EQ(phrases.mid(28), (QStringList{QStringLiteral("Play Velmora"), QStringLiteral("Toggle Velmora"),
                                            QStringLiteral("Stop Velmora"), QStringLiteral("Open Velmora")}));
    const auto& jazz = center.phrases()[13];
    EXPECT_EQ(jazz.intent, QStringLiteral("PlayStationIntent"));
    EXPECT_EQ(jazz.systemImageName, QStringLiteral("radio"));
    EXPECT_EQ(jazz.shortTitle, QStringLiteral("Play Station"));
    // The argument carries the station's id, not the title spoken in the phrase.
    EXPECT_EQ(jazz.arguments.value(QStringLiteral("station")).id, QStringLiteral("jazz"));

    // The items the transport hands out.
    const auto items = center.shortcuts().items;
    // One item per phrase in the same order, so 13 is Jazz again and 30 is 28 + 2, the stop
    // phrase.
    ASSERT_EQ(items.size(), 32);
    EXPECT_EQ(items[13].value(QStringLiteral("phrase")).toString(), QStringLiteral("Play Jazz in Velmora"));
    EXPECT_EQ(items[13].value(QStringLiteral("parameters")).toMap().value(QStringLiteral("station")).toString(),
              QStringLiteral("jazz"));
    EXPECT_EQ(items[30].value(QStringLiteral("intent")).toString(), QStringLiteral("StopRadioIntent"));
    EXPECT_TRUE(items[30].value(QStringLiteral("parameters")).toMap().isEmpty());

    // Served once, however often the parameters are refreshed.
    VelmoraShortcuts::updateAppShortcutParameters();
    // A second refresh replaces the phrases; appending would give 64.
    EXPECT_EQ(center.phrases().size(), 32);
    EXPECT_EQ(service.serveCalls, 1);
    EXPECT_EQ(service.served, &center);
}

// Serving is attempted inside the refresh. The first call fails, the second tries again and
// succeeds, and the third finds the center already served, hence two calls and not three.
TEST_F(IntentCenterTest, ServingIsRetriedAfterAFailure)
{
    service.serveResult = false;
    VelmoraShortcuts::updateAppShortcutParameters();
    service.serveResult = true;
    VelmoraShortcuts::updateAppShortcutParameters();
    VelmoraShortcuts::updateAppShortcutParameters();
    EXPECT_EQ(service.serveCalls, 2);
}

TEST_F(IntentCenterTest, PerformResolvesTheStationByIdOrName)
{
    auto& center = IntentCenter::shared();
    // Uses the recording shortcuts in place of the real ones, so a performed intent shows up as a
    // log entry such as "PlayStationIntent jazz".
    center.updateAppShortcutParameters(test::RecordingShortcuts());
    const QString play = QStringLiteral("PlayStationIntent");
    // The parameters are variants so that a wrong type, such as the number 7, can be passed.
    // Station text is matched without regard to case or diacritics: "DEVIN" finds devin, while
    // "radio" fits both Rádio_FM and Rádiožurnál and is refused. Surplus parameters are refused
    // too, not ignored.
    struct Case {
        QString intent;
        QVariantMap parameters;
        const char* performed; // nullptr: refused with `error`
        const char* error;
    } cases[] = {
        {play, {{QStringLiteral("station"), QStringLiteral("jazz")}}, "PlayStationIntent jazz", ""},
        {play, {{QStringLiteral("station"), QStringLiteral("Rádiožurnál")}}, "PlayStationIntent radiozurnal", ""},
        {play, {{QStringLiteral("station"), QStringLiteral("radiozurnal")}}, "PlayStationIntent radiozurnal", ""},
        {play, {{QStringLiteral("station"), QStringLiteral("DEVIN")}}, "PlayStationIntent devin", ""},
        {play, {{QStringLiteral("station"), QStringLiteral("rádio_fm")}}, "PlayStationIntent _fm", ""},
        {play, {{QStringLiteral("station"), QStringLiteral("International")}}, "PlayStationIntent slovakia-int", ""},
        {play, {{QStringLiteral("station"), QStringLiteral("radio")}}, nullptr, "AmbiguousEntity"},
        {play, {{QStringLiteral("station"), QStringLiteral("Vltava 2")}}, nullptr, "UnknownEntity"},
        {play, {{QStringLiteral("station"), QStringLiteral("")}}, nullptr, "UnknownEntity"},
        {play, {{QStringLiteral("station"), QStringLiteral("\u0301")}}, nullptr, "UnknownEntity"}, // folds to nothing
        {play, {{QStringLiteral("station"), 7}}, nullptr, "InvalidParameter"},
        // Longer than any station text may be: not even looked at.
        {play, {{QStringLiteral("station"), QStringLiteral("J") + QStringLiteral("\u0301\u0323").repeated(1000)}}, nullptr, "UnknownEntity"},
        {play, {}, nullptr, "MissingParameter"},
        {play, {{QStringLiteral("station"), QStringLiteral("jazz")}, {QStringLiteral("volume"), 3}}, nullptr,
         "UnknownParameter"},
        {QStringLiteral("StopRadioIntent"), {}, "StopRadioIntent", ""},
        {QStringLiteral("ToggleRadioIntent"), {}, "ToggleRadioIntent", ""},
        {QStringLiteral("ToggleRadioIntent"), {{QStringLiteral("station"), QStringLiteral("jazz")}}, nullptr,
         "UnknownParameter"},
        {QStringLiteral("PauseIntent"), {}, nullptr, "UnknownIntent"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison below proves that this case performed exactly
        // one intent.
        test::RecordingShortcuts::log().clear();
        const auto reply = center.perform(c.intent, c.parameters);
        const std::string label = (c.intent + QLatin1Char(' ') + c.parameters.value(QStringLiteral("station")).toString())
                                      .toStdString();
        if (c.performed) {
            EXPECT_TRUE(reply.ok()) << label << ": " << reply.message.toStdString();
            EXPECT_EQ(test::RecordingShortcuts::log(), QStringList{QString::fromUtf8(c.performed)}) << label;
        } else {
            EXPECT_EQ(reply.error, QString::fromLatin1(c.error)) << label;
            // Every refusal must explain itself in a single line of text.
            EXPECT_FALSE(reply.message.isEmpty()) << label;
            EXPECT_FALSE(reply.message.contains(QLatin1Char('\n'))) << label;
            // A refused request must not have run anything.
            EXPECT_TRUE(test::RecordingShortcuts::log().isEmpty()) << label;
        }
    }
    // An ambiguous text names the candidates.
    const auto ambiguous = center.perform(play, {{QStringLiteral("station"), QStringLiteral("radio")}});
    EXPECT_TRUE(ambiguous.message.contains(QStringLiteral("Rádio_FM, Rádiožurnál"))) << ambiguous.message.toStdString();
}

TEST_F(IntentCenterTest, PhrasesAsTextPerformTheirIntent)
{
    auto& center = IntentCenter::shared();
    center.updateAppShortcutParameters(test::RecordingShortcuts());
    // The whole phrase has to match, so "Play Jazz" and a trailing "please" are refused. Case,
    // diacritics, extra spaces and a closing period, exclamation or question mark make no
    // difference: "  Listen to   Rádiožurnál in Velmora. " still plays radiozurnal.
    struct Case {
        const char* text;
        const char* performed; // nullptr: no such phrase
    } cases[] = {
        {"Play Jazz in Velmora", "PlayStationIntent jazz"},
        {"play jazz in velmora", "PlayStationIntent jazz"},
        {"  Listen to   Rádiožurnál in Velmora. ", "PlayStationIntent radiozurnal"},
        {"listen to radiozurnal in velmora", "PlayStationIntent radiozurnal"},
        {"Play Rádio_FM in Velmora!", "PlayStationIntent _fm"},
        {"Play Velmora", "ToggleRadioIntent"},
        {"toggle velmora?", "ToggleRadioIntent"},
        {"Stop Velmora", "StopRadioIntent"},
        {"open velmora", "OpenMenuIntent"},
        {"Stop", nullptr},
        {"Play Jazz", nullptr},
        {"Play Jazz in Velmora please", nullptr},
        {"Play Bluegrass in Velmora", nullptr},
        {"", nullptr},
    };
    // A phrase longer than any phrase may be names none, whatever it holds.
    const std::string padded = "Play Jazz in Velmora" + std::string(1100, ' ');
    // The table below shows that stray spaces are tolerated, so what gets this text refused is its
    // length, 20 + 1100 = 1120 characters.
    EXPECT_EQ(center.performPhrase(QString::fromStdString(padded)).error, QStringLiteral("UnknownPhrase"));
    EXPECT_TRUE(test::RecordingShortcuts::log().isEmpty());
    for (const auto& c : cases) {
        test::RecordingShortcuts::log().clear();
        const auto reply = center.performPhrase(QString::fromUtf8(c.text));
        if (c.performed) {
            EXPECT_TRUE(reply.ok()) << c.text;
            EXPECT_EQ(test::RecordingShortcuts::log(), QStringList{QString::fromUtf8(c.performed)}) << c.text;
            // The reply's value is the intent name alone, the part before the first space:
            // "PlayStationIntent jazz" gives "PlayStationIntent".
            EXPECT_EQ(reply.value, QString::fromUtf8(c.performed).section(QLatin1Char(' '), 0, 0)) << c.text;
        } else {
            EXPECT_EQ(reply.error, QStringLiteral("UnknownPhrase")) << c.text;
            EXPECT_TRUE(test::RecordingShortcuts::log().isEmpty()) << c.text;
        }
    }
}

TEST_F(IntentCenterTest, EntityQueriesThroughTheCenter)
{
    auto& center = IntentCenter::shared();
    center.updateAppShortcutParameters(test::RecordingShortcuts());
    // No search text at all means no filter, so every station is returned. An empty search text,
    // checked further down, returns none.
    const auto all = center.entities(QStringLiteral("StationEntity"), std::nullopt);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.items.size(), 14);
    EXPECT_EQ(all.items.first().value(QStringLiteral("id")).toString(), QStringLiteral("sro"));
    EXPECT_EQ(all.items.first().value(QStringLiteral("title")).toString(), QStringLiteral("Slovensko"));
    const auto radio = center.entities(QStringLiteral("StationEntity"), QStringLiteral("radio"));
    // The same two stations that make "radio" ambiguous when performing; a search returns both
    // without an error.
    ASSERT_EQ(radio.items.size(), 2);
    EXPECT_EQ(radio.items[1].value(QStringLiteral("title")).toString(), QStringLiteral("Rádiožurnál"));
    EXPECT_TRUE(center.entities(QStringLiteral("StationEntity"), QString()).items.isEmpty());
    // Five letters plus the maximum number of combining accents, so five over the limit. The
    // accents fold away, so without the limit this would match like plain "radio".
    const QString longSearch = QStringLiteral("radio") + QString(platform::maxSearchTextLength, QChar(0x301));
    // Text that is too long counts as a search without results, not as an error, unlike an unknown
    // entity type.
    EXPECT_TRUE(center.entities(QStringLiteral("StationEntity"), longSearch).ok());
    EXPECT_TRUE(center.entities(QStringLiteral("StationEntity"), longSearch).items.isEmpty());
    EXPECT_EQ(center.entities(QStringLiteral("SongEntity"), std::nullopt).error, QStringLiteral("UnknownEntityType"));
}

// Plain functions without shared state, so no fixture is needed.
TEST(FoldedSearch, CaseAndDiacritics)
{
    // Both sides are folded: "zurnal" is looked for in "radiozurnal". The next check has the
    // diacritics on the search side instead.
    EXPECT_TRUE(platform::localizedStandardContains(QStringLiteral("Rádiožurnál"), QStringLiteral("ZURNAL")));
    EXPECT_TRUE(platform::localizedStandardContains(QStringLiteral("Radiozurnal"), QStringLiteral("žurnál")));
    EXPECT_TRUE(platform::localizedStandardContains(QStringLiteral("Děčín"), QStringLiteral("decin")));
    // Empty text matches nothing, where QString::contains would report a match.
    EXPECT_FALSE(platform::localizedStandardContains(QStringLiteral("Devín"), QString()));
    // Spaces count here: "vin " with its trailing space does not occur in "devin".
    EXPECT_FALSE(platform::localizedStandardContains(QStringLiteral("Devín"), QStringLiteral("vín ")));
    EXPECT_EQ(platform::foldedForSearch(QStringLiteral("ŠŤASTNÝ Ľud")), QStringLiteral("stastny lud"));
}

} // namespace
