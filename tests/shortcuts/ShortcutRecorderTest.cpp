// SPDX-License-Identifier: GPL-3.0-or-later
// The recorder's rules: which key presses form a combo, what the button says,
// and when recording starts and stops.
#include "shortcuts/ShortcutRecorder.h"

#include "support/FakeAlertSound.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using test::FakeAlertSound;

constexpr quint64 shift = modifier::shift;
constexpr quint64 control = modifier::control;
constexpr quint64 option = modifier::option;
constexpr quint64 command = modifier::command;

// Starting combo for each Recording unless a test passes another. It reads as "Ctrl+Alt+P", so
// that title appearing after a press shows the old combo survived.
const KeyCombo previous{35, control | option, QStringLiteral("p")};

// Keeps each title in order instead of just the latest. Tests read titles.back(), which is
// undefined on an empty vector, so a title must have been pushed first.
class View final : public ShortcutRecorderView {
public:
    void showTitle(const QString& t) override { titles.push_back(t); }
    void makeFirstResponder() override { ++focusRequests; }
    std::vector<QString> titles;
    int focusRequests = 0;
};

// A recorder that is already recording when the constructor returns. The callbacks capture this,
// so a copy's callbacks would still write to the original object.
struct Recording {
    explicit Recording(std::optional<KeyCombo> initial = previous) : recorder(initial)
    {
        recorder.setView(&view);
        recorder.onChange = [this](const std::optional<KeyCombo>& combo) {
            // Stored before the answer is given, so a refused combo counts as offered too.
            offered.push_back(combo);
            return accept;
        };
        recorder.onRecordingChange = [this](bool recording) { reports.push_back(recording); };
        // Comes last so that the view gets the waiting title and reports begins with true, which
        // the expected lists rely on.
        recorder.startRecording();
    }
    // Members are built in this order and destroyed in reverse, so the view outlives the recorder
    // that was given its address.
    FakeAlertSound alert;
    View view;
    ShortcutRecorder recorder;
    // Read at each call, so a test can change the answer after recording has started.
    bool accept = true;
    // An entry of nullopt is an offer to clear the shortcut; an empty vector means nothing was
    // offered.
    std::vector<std::optional<KeyCombo>> offered;
    std::vector<bool> reports;
};

TEST(ShortcutRecorderTest, KeyHandling)
{
    using Combo = std::optional<KeyCombo>;
    struct Case {
        const char* name;
        KeyPress press;
        bool offers;        // onChange is asked
        // Empty both for rows that offer nothing and for the Delete rows, which offer nullopt;
        // offers tells them apart.
        Combo offeredCombo; // what it is asked with
        int beeps;
        bool stillRecording;
        const char* shownAfter; // the title once the press is handled
    };
    // Each press is key code, modifiers, characters. In the last row 35 with command | 0x1 |
    // 0x800000 must be offered as 35 with command alone, so the extra bits are masked off.
    const Case cases[] = {
        {"Shift+A", {0, shift, QStringLiteral("a")}, false, {}, 1, true, "Waiting for a key combo"},
        {"A alone", {0, 0, QStringLiteral("a")}, false, {}, 1, true, "Waiting for a key combo"},
        {"F5 alone", {96, 0, QStringLiteral("F5")}, true, KeyCombo{96, 0, {}}, 0, false, "F5"},
        {"Shift+F5", {96, shift, QStringLiteral("F5")}, true, KeyCombo{96, shift, {}}, 0, false, "Shift+F5"},
        {"Command+Q", {12, command, QStringLiteral("q")}, true, KeyCombo{12, command, {}}, 0, false, "Super+Q"},
        {"Escape", {53, 0, QStringLiteral("\x1b")}, false, {}, 0, false, "Ctrl+Alt+P"},
        {"Delete clears", {51, 0, QStringLiteral("\b")}, true, std::nullopt, 0, false, "Record shortcut"},
        {"Forward Delete clears", {117, 0, QStringLiteral("\x7f")}, true, std::nullopt, 0, false, "Record shortcut"},
        {"Command+Delete", {51, command, QStringLiteral("\b")}, true, KeyCombo{51, command, {}}, 0, false, "Super+Backspace"},
        {"Option+Escape", {53, option, QStringLiteral("\x1b")}, true, KeyCombo{53, option, {}}, 0, false, "Alt+Esc"},
        {"Shift+Escape", {53, shift, QStringLiteral("\x1b")}, false, {}, 1, true, "Waiting for a key combo"},
        {"a key without characters", {-1, control, {}}, false, {}, 1, true, "Waiting for a key combo"},
        {"bits beyond the four modifiers", {35, command | 0x1 | 0x800000, QStringLiteral("p")}, true,
         KeyCombo{35, command, {}}, 0, false, "Super+P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so beeps, offers and reports start from the same state.
        Recording r;
        r.recorder.recordKeyEvent(c.press);
        // Has to be an ASSERT, since offered[0] is read below. A failure ends the whole test, and
        // later rows do not run.
        ASSERT_EQ(r.offered.size(), c.offers ? 1u : 0u);
        if (c.offers) {
            EXPECT_EQ(r.offered[0].has_value(), c.offeredCombo.has_value());
            if (c.offeredCombo) {
                EXPECT_EQ(*r.offered[0], *c.offeredCombo);
                // Checked separately because the table's combos leave characters empty, and the
                // comparison above still has to hold.
                EXPECT_EQ(r.offered[0]->characters, c.press.characters);
            }
        }
        EXPECT_EQ(r.alert.beeps, c.beeps);
        EXPECT_EQ(r.recorder.isRecording(), c.stillRecording);
        EXPECT_EQ(r.view.titles.back(), QString::fromUtf8(c.shownAfter));
        const std::vector<bool> expectedReports =
            c.stillRecording ? std::vector<bool>{true} : std::vector<bool>{true, false};
        EXPECT_EQ(r.reports, expectedReports);
    }
}

TEST(ShortcutRecorderTest, RefusedComboBeepsAndKeepsRecordingWithTheOldCombo)
{
    Recording r;
    r.accept = false;
    r.recorder.recordKeyEvent({12, command, QStringLiteral("q")});
    EXPECT_EQ(r.alert.beeps, 1);
    EXPECT_TRUE(r.recorder.isRecording());
    ASSERT_TRUE(r.recorder.combo);
    EXPECT_EQ(*r.recorder.combo, previous);

    // Then Escape: back to the old combo, nothing more offered.
    r.recorder.recordKeyEvent({53, 0, QStringLiteral("\x1b")});
    // The one offer is the refused Command+Q; Escape adds none.
    EXPECT_EQ(r.offered.size(), 1u);
    EXPECT_EQ(r.view.titles.back(), QStringLiteral("Ctrl+Alt+P"));
}

TEST(ShortcutRecorderTest, TitlesAndRecordingReports)
{
    FakeAlertSound alert;
    View view;
    ShortcutRecorder recorder(std::nullopt);
    recorder.setView(&view);
    std::vector<bool> reports;
    recorder.onRecordingChange = [&](bool recording) { reports.push_back(recording); };
    recorder.updateTitle();
    EXPECT_EQ(view.titles.back(), QStringLiteral("Record shortcut"));

    recorder.startRecording();
    EXPECT_EQ(view.focusRequests, 1);
    EXPECT_EQ(view.titles.back(), QStringLiteral("Waiting for a key combo"));
    recorder.startRecording(); // clicked again: no second report
    EXPECT_EQ(reports, std::vector<bool>{true});

    // Focus moves away: recording ends, no combo offered.
    EXPECT_TRUE(recorder.acceptsFirstResponder());
    EXPECT_TRUE(recorder.resignFirstResponder());
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(view.titles.back(), QStringLiteral("Record shortcut"));

    // A combo set from outside shows only at the next refresh.
    recorder.combo = KeyCombo{49, command, QStringLiteral(" ")};
    EXPECT_EQ(view.titles.back(), QStringLiteral("Record shortcut"));
    recorder.updateTitle();
    EXPECT_EQ(view.titles.back(), QStringLiteral("Super+Space"));
}

TEST(ShortcutRecorderTest, WithoutOnChangeEveryComboIsTaken)
{
    FakeAlertSound alert;
    ShortcutRecorder recorder(std::nullopt);
    recorder.startRecording();
    // Goes straight to acceptCombo(), past the key rules in recordKeyEvent(), with neither a view
    // nor callbacks set.
    recorder.acceptCombo(KeyCombo{96, 0, QStringLiteral("F5")});
    ASSERT_TRUE(recorder.combo);
    EXPECT_EQ(recorder.combo->keyCode, 96);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(alert.beeps, 0);
}

} // namespace
} // namespace velmora
