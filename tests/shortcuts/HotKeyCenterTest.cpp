// SPDX-License-Identifier: GPL-3.0-or-later
// The hot key center's logic against an in-memory hot-key service and
// preference store: loading, setCombo, suspension, the dispatch of presses.
#include "shortcuts/HotKeyCenter.h"

#include "platform/Strings.h"

#include "support/FakeHotKeys.h"
#include "support/FakePreferences.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using platform::HotKeyID;
using test::FakeHotKeys;
using test::FakePreferences;

// Checks how key combos compare and print, and how a hot key center loads, changes, suspends and
// dispatches them. The usual path is to put entries into the fake preference store, call
// loadAndRegister, act through setCombo, setSuspended or a simulated press, then compare the fake
// service's registrations, the stored values and the callbacks. No fake is passed to a center: a
// test with its own fakes creates them before its center and expects the effects to land there.
// Callbacks are hooked up before or after loading depending on whether the report made by loading
// should count.
constexpr quint32 vlmr = HotKeyCenter::hotKeySignature;

// In the service's form this is key 35 with mask 0x1000 + 0x800 + 0x100 = 0x1900, the pair that
// tests put into heldElsewhere to make this combo unavailable.
const KeyCombo ctrlOptCmdP{35, modifier::control | modifier::option | modifier::command, QStringLiteral("p")};
const KeyCombo cmdSpace{49, modifier::command, QStringLiteral(" ")};
const KeyCombo shiftF5{96, modifier::shift, QStringLiteral("F5")};

// The stored form of a combo, used both to seed the preferences and to check what was written
// back.
QJsonObject dict(const KeyCombo& combo) { return HotKeyCenter::dictionaryFromCombo(combo); }

class HotKeyCenterTest : public ::testing::Test {
protected:
    // Hooked up before any test loads, so the report made by loadAndRegister itself is counted in
    // changes. A test interested only in later reports sets the counter back to 0 after loading.
    HotKeyCenterTest()
    {
        center.onChange = [this] { ++changes; };
        center.onHotKey = [this](HotKeyAction action) { pressed.push_back(action); };
    }

    // The service knows combos by 32-bit key code and registration mask, not by KeyCombo's own
    // modifier bits, so both are converted before the lookup.
    bool registered(const KeyCombo& combo) const
    {
        return keys.isRegistered(quint32(combo.keyCode), HotKeyCenter::carbonModifiers(combo.modifiers));
    }
    // Returns false when the service has no registration for the combo, for example while the
    // center is suspended.
    bool press(const KeyCombo& combo)
    {
        return keys.pressCombo(quint32(combo.keyCode), HotKeyCenter::carbonModifiers(combo.modifiers));
    }

    // The declaration order matters: the center is built after both fakes and destroyed before
    // them.
    FakePreferences prefs;
    FakeHotKeys keys;
    HotKeyCenter center;
    int changes = 0;
    std::vector<HotKeyAction> pressed;
};

TEST(KeyComboTest, EqualityIgnoresCharacters)
{
    // Since characters play no part in equality, tests that care about them have to compare them
    // separately.
    EXPECT_EQ((KeyCombo{35, modifier::command, QStringLiteral("p")}), (KeyCombo{35, modifier::command, QStringLiteral("P")}));
    EXPECT_FALSE((KeyCombo{35, modifier::command, {}}) == (KeyCombo{35, modifier::option, {}}));
    EXPECT_FALSE((KeyCombo{35, modifier::command, {}}) == (KeyCombo{31, modifier::command, {}}));
}

// The desktop's notation: modifiers in the order Ctrl, Alt, Shift, Super
// whatever their bits, then the key's name; Qt's key names.
TEST(KeyComboTest, DisplayString)
{
    const quint64 all = modifier::shift | modifier::control | modifier::option | modifier::command;
    // The rows show where the name comes from. Key 105 prints F13 although its characters say
    // XF86Tools, and key 90 prints F20 with no characters at all, so special keys go by key code.
    // Key 41 prints Ö from the character ö, so ordinary keys go by their character in upper case.
    struct Case {
        KeyCombo combo;
        const char* expected;
    } cases[] = {
        {{36, all, QStringLiteral("\r")}, "Ctrl+Alt+Shift+Super+Return"},
        {ctrlOptCmdP, "Ctrl+Alt+Super+P"},
        {cmdSpace, "Super+Space"},
        {shiftF5, "Shift+F5"},
        {{105, 0, QStringLiteral("XF86Tools")}, "F13"},
        {{90, 0, {}}, "F20"},
        {{51, modifier::command, QStringLiteral("\b")}, "Super+Backspace"},
        {{117, modifier::option, {}}, "Alt+Del"},
        {{53, modifier::shift | modifier::control, {}}, "Ctrl+Shift+Esc"},
        {{123, modifier::control, {}}, "Ctrl+Left"},
        {{121, modifier::option, {}}, "Alt+PgDown"},
        {{41, modifier::control, QStringLiteral("ö")}, "Ctrl+Ö"},
        {{24, modifier::control, QStringLiteral("+")}, "Ctrl++"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.combo.displayString(), QString::fromUtf8(c.expected)) << c.expected;
}

// Key names in the user's language where Qt's own catalogue has them
// (qt6-translations-l10n), Super from ours.
TEST(KeyComboTest, DisplayStringInTheUsersLanguage)
{
    const struct {
        const char* language;
        KeyCombo combo;
        const char* expected;
    } cases[] = {
        {"sk", cmdSpace, "Super+Medzerník"},
        {"sk", {123, modifier::control | modifier::option, {}}, "Ctrl+Alt+Vľavo"},
        {"cs", {48, modifier::shift | modifier::control, QStringLiteral("\t")}, "Ctrl+Shift+Tab"},
        {"cs", {125, modifier::command, {}}, "Super+Dolů"},
        {"cs", ctrlOptCmdP, "Ctrl+Alt+Super+P"},
    };
    // EXPECT rather than ASSERT in this loop: a failing row must not leave the test before the
    // language is put back below.
    for (const auto& c : cases) {
        platform::Strings::setLanguage(QLatin1String(c.language));
        EXPECT_EQ(c.combo.displayString(), QString::fromUtf8(c.expected)) << c.language << ' ' << c.expected;
    }
    // The language is not tied to any object here, so it would stay Czech after the last row and
    // change the names that other tests expect.
    platform::Strings::setLanguage(QString());
    EXPECT_EQ(cmdSpace.displayString(), QStringLiteral("Super+Space"));
}

TEST(KeyComboTest, RegistrationMask)
{
    EXPECT_EQ(HotKeyCenter::carbonModifiers(modifier::control), 0x1000u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(modifier::option), 0x800u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(modifier::shift), 0x200u);
    EXPECT_EQ(HotKeyCenter::carbonModifiers(modifier::command), 0x100u);
    // The four known modifiers add up to 0x1000 + 0x800 + 0x200 + 0x100 = 0x1b00. The two extra
    // bits, 0x1 and 0x200000, must not leak into the mask.
    EXPECT_EQ(HotKeyCenter::carbonModifiers(modifier::all | 0x1 | 0x200000), 0x1b00u);
}

TEST_F(HotKeyCenterTest, LoadingWithoutEntriesRegistersNothingAndReportsOnce)
{
    center.loadAndRegister();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(center.combos().empty());
    EXPECT_EQ(keys.registerCalls, 0);
    // The press handler is installed even when there is nothing to register.
    EXPECT_EQ(keys.handlerInstalls, 1);
}

TEST_F(HotKeyCenterTest, LoadingRules)
{
    struct Case {
        const char* name;
        QJsonValue stored;
        // Empty when the entry must be turned down.
        std::optional<KeyCombo> loaded;
        bool heldElsewhere = false;
    };
    // All three entries must be present with the right JSON type. Key codes are whole numbers from
    // 0 to 0xffffffff; one more, 0x100000000, would become 0 if cut to 32 bits, so it is refused
    // rather than truncated. Unknown modifier bits do not spoil an entry: 0x1c0000 | 0x1 |
    // 0x200000 loads as 0x1c0000, which is Ctrl, Alt and Super.
    const Case cases[] = {
        {"valid", dict(ctrlOptCmdP), ctrlOptCmdP},
        {"extra modifier bits",
         QJsonObject{{"keyCode", 35}, {"modifiers", qint64(0x1c0000 | 0x1 | 0x200000)}, {"characters", "p"}},
         ctrlOptCmdP},
        {"largest 32-bit key code",
         QJsonObject{{"keyCode", qint64(0xffffffff)}, {"modifiers", 0x100000}, {"characters", "x"}},
         KeyCombo{qint64(0xffffffff), modifier::command, QStringLiteral("x")}},
        {"missing characters", QJsonObject{{"keyCode", 35}, {"modifiers", 0x100000}}, std::nullopt},
        {"key code as a string", QJsonObject{{"keyCode", "35"}, {"modifiers", 0x100000}, {"characters", "p"}}, std::nullopt},
        {"modifiers as a bool", QJsonObject{{"keyCode", 35}, {"modifiers", true}, {"characters", "p"}}, std::nullopt},
        {"characters as a number", QJsonObject{{"keyCode", 35}, {"modifiers", 0x100000}, {"characters", 7}}, std::nullopt},
        {"fractional key code", QJsonObject{{"keyCode", 35.5}, {"modifiers", 0x100000}, {"characters", "p"}}, std::nullopt},
        {"negative key code", QJsonObject{{"keyCode", -1}, {"modifiers", 0x100000}, {"characters", "p"}}, std::nullopt},
        {"key code beyond 32 bits",
         QJsonObject{{"keyCode", qint64(0x100000000)}, {"modifiers", 0x100000}, {"characters", "p"}}, std::nullopt},
        {"negative modifiers", QJsonObject{{"keyCode", 35}, {"modifiers", -0x100000}, {"characters", "p"}}, std::nullopt},
        {"empty dictionary", QJsonObject{}, std::nullopt},
        {"not a dictionary", QJsonValue(QStringLiteral("cmd+p")), std::nullopt},
        {"held by another application", dict(ctrlOptCmdP), std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePreferences caseprefs;
        FakeHotKeys casekeys;
        if (c.heldElsewhere)
            casekeys.heldElsewhere.insert({35, 0x1900});
        caseprefs.values.insert(QStringLiteral("hotKey.togglePlayback"), c.stored);
        const QJsonObject before = caseprefs.values;
        // Created after this row's fakes, and expected to use those instead of the fixture's.
        HotKeyCenter fresh;
        int reports = 0;
        // Set before loading, because the single report expected below is the one that loading
        // makes, whether or not the entry was accepted.
        fresh.onChange = [&] { ++reports; };
        fresh.loadAndRegister();

        EXPECT_EQ(reports, 1);
        const auto combo = fresh.combo(HotKeyAction::togglePlayback);
        ASSERT_EQ(combo.has_value(), c.loaded.has_value());
        if (combo) {
            // Compared field by field, since comparing whole combos would let wrong characters
            // pass.
            EXPECT_EQ(combo->keyCode, c.loaded->keyCode);
            EXPECT_EQ(combo->modifiers, c.loaded->modifiers);
            EXPECT_EQ(combo->characters, c.loaded->characters);
        }
        // A combo that the service refuses must leave no registration behind, just like a
        // malformed entry.
        EXPECT_EQ(casekeys.registrations.size(), c.loaded ? 1u : 0u);
        EXPECT_FALSE(fresh.combo(HotKeyAction::showMenu));
        // A bad or refused entry stays as it was, to be tried again next time.
        EXPECT_EQ(caseprefs.values, before);
    }
}

TEST_F(HotKeyCenterTest, LoadsBothActionsWithTheirIds)
{
    prefs.values.insert(QStringLiteral("hotKey.togglePlayback"), dict(ctrlOptCmdP));
    prefs.values.insert(QStringLiteral("hotKey.showMenu"), dict(cmdSpace));
    center.loadAndRegister();
    ASSERT_EQ(keys.registrations.size(), 2u);
    for (const auto& [ref, registration] : keys.registrations) {
        EXPECT_EQ(registration.id.signature, 0x566c6d72u); // "Vlmr"
        // Told apart by key code, so the check does not depend on the order of the registrations:
        // key 35 is togglePlayback with ID 1, the other is showMenu with ID 2.
        EXPECT_EQ(registration.id.id, registration.keyCode == 35 ? 1u : 2u);
    }
    EXPECT_EQ(center.combo(HotKeyAction::showMenu)->characters, QStringLiteral(" "));
}

TEST_F(HotKeyCenterTest, SetComboCases)
{
    // Equal to the combo already in force except for its characters, so setting it must succeed
    // without changing anything.
    const KeyCombo ctrlOptCmdUpperP{35, ctrlOptCmdP.modifiers, QStringLiteral("P")};
    const KeyCombo heldCombo{12, modifier::option, QStringLiteral("q")};
    using Combo = std::optional<KeyCombo>;
    struct Case {
        const char* name;
        HotKeyAction action;
        Combo requested;
        bool result;
        Combo toggleAfter;       // togglePlayback starts with Ctrl+Alt+Super+P
        Combo showMenuAfter;     // showMenu starts with Super+Space, unless `showMenuUnset`
        // Reports made by setCombo alone, without the one from loading.
        int changes;
        bool showMenuUnset = false;
    };
    const auto T = HotKeyAction::togglePlayback;
    const auto M = HotKeyAction::showMenu;
    // The result tells whether the request holds afterwards, not whether something changed:
    // setting the own combo again or clearing an unset action gives true with 0 reports. A refusal
    // gives false and leaves the previous combo in force, stored and registered.
    const Case cases[] = {
        {"another key", T, shiftF5, true, shiftF5, cmdSpace, 1},
        {"the other action's combo", M, ctrlOptCmdP, false, ctrlOptCmdP, cmdSpace, 0},
        {"own combo, other characters", T, ctrlOptCmdUpperP, true, ctrlOptCmdP, cmdSpace, 0},
        {"clear", T, std::nullopt, true, std::nullopt, cmdSpace, 1},
        {"clear an action without a combo", M, std::nullopt, true, ctrlOptCmdP, std::nullopt, 0, true},
        {"first combo of an action", M, shiftF5, true, ctrlOptCmdP, shiftF5, 1, true},
        {"held by another application", T, heldCombo, false, ctrlOptCmdP, cmdSpace, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePreferences caseprefs;
        FakeHotKeys casekeys;
        // Key 12 with Alt, whose mask is 0x800: the same combo as heldCombo.
        casekeys.heldElsewhere.insert({12, 0x800});
        caseprefs.values.insert(QStringLiteral("hotKey.togglePlayback"), dict(ctrlOptCmdP));
        if (!c.showMenuUnset)
            caseprefs.values.insert(QStringLiteral("hotKey.showMenu"), dict(cmdSpace));
        HotKeyCenter fresh;
        fresh.loadAndRegister();
        int reports = 0;
        // Hooked up only after loading, so that the report from loading is not counted.
        fresh.onChange = [&] { ++reports; };

        EXPECT_EQ(fresh.setCombo(c.requested, c.action), c.result);
        EXPECT_EQ(reports, c.changes);

        // Both actions are checked in each row, so a change to one that disturbs the other is
        // caught.
        for (auto [action, expected] : {std::pair{T, c.toggleAfter}, std::pair{M, c.showMenuAfter}}) {
            SCOPED_TRACE(rawValue(action).toStdString());
            const auto held = fresh.combo(action);
            ASSERT_EQ(held.has_value(), expected.has_value());
            const QString key = HotKeyCenter::preferenceKey(action);
            if (!expected) {
                // Clearing removes the entry altogether instead of storing an empty one.
                EXPECT_FALSE(caseprefs.values.contains(key));
                continue;
            }
            // The characters in force (and stored) are the ones first set.
            EXPECT_EQ(held->characters, expected->characters);
            EXPECT_EQ(caseprefs.values.value(key).toObject(), dict(*expected));
            // The combo in force is registered, under the action's ID.
            const auto mask = HotKeyCenter::carbonModifiers(expected->modifiers);
            ASSERT_TRUE(casekeys.isRegistered(quint32(expected->keyCode), mask));
            std::vector<HotKeyAction> got;
            // Replaced on each pass before the press, because the previous callback refers to a
            // vector that no longer exists.
            fresh.onHotKey = [&](HotKeyAction a) { got.push_back(a); };
            casekeys.pressCombo(quint32(expected->keyCode), mask);
            EXPECT_EQ(got, std::vector<HotKeyAction>{action});
        }
        // Catches a registration left over from the replaced combo. "another key" must end with 1
        // + 1 = 2 registrations, not 3, and "clear" with 0 + 1 = 1.
        EXPECT_EQ(casekeys.registrations.size(), std::size_t(c.toggleAfter.has_value() + c.showMenuAfter.has_value()));
    }
}

TEST_F(HotKeyCenterTest, SavedFormIsTheDictionaryOfThreeEntries)
{
    center.loadAndRegister();
    ASSERT_TRUE(center.setCombo(shiftF5, HotKeyAction::showMenu));
    const QJsonObject saved = prefs.values.value(QStringLiteral("hotKey.showMenu")).toObject();
    // The text can be compared exactly because QJsonObject keeps its keys sorted. 131072 is
    // 0x20000, the Shift bit in the stored form, unlike the 0x200 used for registration.
    EXPECT_EQ(QJsonDocument(saved).toJson(QJsonDocument::Compact),
              QByteArray(R"({"characters":"F5","keyCode":96,"modifiers":131072})"));

    // A second run finds it again.
    FakeHotKeys nextRun;
    // Reads the entry that the first center saved in the fixture's preferences, but registers with
    // nextRun.
    HotKeyCenter next;
    next.loadAndRegister();
    ASSERT_TRUE(next.combo(HotKeyAction::showMenu));
    EXPECT_EQ(next.combo(HotKeyAction::showMenu)->characters, QStringLiteral("F5"));
    EXPECT_TRUE(nextRun.isRegistered(96, 0x200));
}

TEST_F(HotKeyCenterTest, SuspensionUnregistersAndResumptionRegistersAgain)
{
    prefs.values.insert(QStringLiteral("hotKey.togglePlayback"), dict(ctrlOptCmdP));
    prefs.values.insert(QStringLiteral("hotKey.showMenu"), dict(cmdSpace));
    center.loadAndRegister();
    const QJsonObject storedBefore = prefs.values;
    // Drops the report from loading, so the check at the end sees only what suspending and
    // resuming cause.
    changes = 0;

    center.setSuspended(true);
    EXPECT_TRUE(center.isSuspended());
    EXPECT_TRUE(keys.registrations.empty());
    // Suspension gives up the registrations but keeps the combos, which is what resuming registers
    // again.
    EXPECT_EQ(center.combos().size(), 2u);
    EXPECT_FALSE(press(ctrlOptCmdP));

    // Registrations and removals are summed, so a repeated suspension that removed and re-added
    // something would show too.
    const int calls = keys.registerCalls + keys.unregisterCalls;
    center.setSuspended(true); // no change: nothing happens
    EXPECT_EQ(keys.registerCalls + keys.unregisterCalls, calls);

    center.setSuspended(false);
    EXPECT_TRUE(registered(ctrlOptCmdP));
    EXPECT_TRUE(registered(cmdSpace));
    ASSERT_TRUE(press(cmdSpace));
    EXPECT_EQ(pressed, std::vector<HotKeyAction>{HotKeyAction::showMenu});
    // Suspending and resuming are not changes of the settings: nothing is reported and nothing is
    // written.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(prefs.values, storedBefore);
}

TEST_F(HotKeyCenterTest, ResumingWhenAnotherApplicationTookTheComboLeavesItUnregistered)
{
    prefs.values.insert(QStringLiteral("hotKey.togglePlayback"), dict(ctrlOptCmdP));
    center.loadAndRegister();
    center.setSuspended(true);
    // Taken while the center has let go of it, so the registration on resuming fails.
    keys.heldElsewhere.insert({35, 0x1900});
    center.setSuspended(false);
    EXPECT_FALSE(registered(ctrlOptCmdP));
    // Having a combo therefore does not prove that it is registered.
    ASSERT_TRUE(center.combo(HotKeyAction::togglePlayback)); // still the action's combo

    // The next change registers normally.
    keys.heldElsewhere.clear();
    EXPECT_TRUE(center.setCombo(shiftF5, HotKeyAction::togglePlayback));
    EXPECT_TRUE(registered(shiftF5));
}

TEST_F(HotKeyCenterTest, ChangesWhileSuspendedAreCheckedButRegisteredOnlyOnResumption)
{
    center.loadAndRegister();
    center.setSuspended(true);
    keys.heldElsewhere.insert({12, 0x800});
    // Refused at once, although the center is suspended, so the caller learns of the conflict
    // before resuming.
    EXPECT_FALSE(center.setCombo(KeyCombo{12, modifier::option, QStringLiteral("q")}, HotKeyAction::showMenu));
    EXPECT_TRUE(center.setCombo(shiftF5, HotKeyAction::showMenu));
    // The accepted combo is already stored at this point, but no registration may remain until the
    // center resumes.
    EXPECT_TRUE(keys.registrations.empty());
    EXPECT_TRUE(prefs.values.contains(QStringLiteral("hotKey.showMenu")));
    center.setSuspended(false);
    EXPECT_TRUE(registered(shiftF5));
}

TEST_F(HotKeyCenterTest, PressesThatAreNotOursCallNothing)
{
    prefs.values.insert(QStringLiteral("hotKey.togglePlayback"), dict(ctrlOptCmdP));
    prefs.values.insert(QStringLiteral("hotKey.showMenu"), dict(cmdSpace));
    center.loadAndRegister();
    int intercepted = 0;
    // Both parts of the ID have to match. The first two rows carry a valid number under a foreign
    // signature; 0 and 3 lie just outside the valid numbers 1 and 2 under our own.
    struct Case {
        HotKeyID id;
        std::vector<HotKeyAction> expected;
    } cases[] = {
        {{0x41424344, 1}, {}},
        {{0, 2}, {}},
        {{vlmr, 0}, {}},
        {{vlmr, 3}, {}},
        {{vlmr, 1}, {HotKeyAction::togglePlayback}},
        {{vlmr, 2}, {HotKeyAction::showMenu}},
    };
    for (const Case& c : cases) {
        pressed.clear();
        // Presses by ID, without looking for a combo, so even number 3, which nothing registered,
        // is delivered and the center has to ignore it.
        ASSERT_TRUE(keys.press(c.id));
        EXPECT_EQ(pressed, c.expected) << c.id.signature << " " << c.id.id;
    }
    EXPECT_EQ(intercepted, 0);
}

TEST_F(HotKeyCenterTest, InterceptorTakesPressesOfRegisteredCombos)
{
    prefs.values.insert(QStringLiteral("hotKey.togglePlayback"), dict(ctrlOptCmdP));
    prefs.values.insert(QStringLiteral("hotKey.showMenu"), dict(cmdSpace));
    center.loadAndRegister();
    std::vector<KeyCombo> intercepted;
    // The interceptor gets the combo itself rather than the action, and it clears itself during
    // its own call, which the center must withstand. The clearing comes last, after the captured
    // variables have been used.
    center.interceptor = [&](const KeyCombo& combo) {
        intercepted.push_back(combo);
        center.interceptor = nullptr; // as a recorder does once it has its combo
    };
    ASSERT_TRUE(press(cmdSpace));
    ASSERT_EQ(intercepted.size(), 1u);
    EXPECT_EQ(intercepted[0], cmdSpace);
    EXPECT_EQ(intercepted[0].characters, QStringLiteral(" "));
    // An intercepted press is used up: it must not run the action as well.
    EXPECT_TRUE(pressed.empty());

    // Once cleared, presses reach onHotKey again.
    ASSERT_TRUE(press(cmdSpace));
    EXPECT_EQ(pressed, std::vector<HotKeyAction>{HotKeyAction::showMenu});
}

TEST_F(HotKeyCenterTest, CallbacksAfterTheCenterIsGoneDoNothing)
{
    // On the heap, so that it can be destroyed while the fake service lives on.
    auto* temporary = new HotKeyCenter;
    int calls = 0;
    temporary->onHotKey = [&](HotKeyAction) { ++calls; };
    temporary->loadAndRegister();
    delete temporary;
    // The ID is one the center would have acted on. The press is still delivered, so the handler
    // must cope with its center being gone.
    ASSERT_TRUE(keys.press({vlmr, 1}));
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace velmora
