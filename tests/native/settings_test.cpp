/*
 * Turns option values into the store's short strings with SaveOptions and reads them back with
 * RestoreOptions, passing the strings straight from one to the other so that no real store is
 * needed. RestoreOptions also takes the values to start from, and much of the checking is about
 * which of them survive unusable input. The two modes and the first two boxes share mzfs, wtfs and
 * check, where an empty mzfs leaves all four as they were. Each later box has a string of its own,
 * is on only for exactly "1" and goes off for anything else. The tests share only constant
 * starting values, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/settings.h"

namespace qjx {
namespace {

// Trigger and fine-tune mode as their stored digits, then the two check boxes.
OptionValues Opts(int trigger, int fineTune, bool drawGuides, bool placeCursor) {
    // The numbers are cast unchecked, so pass only digits the enums have. The boxes not listed
    // here keep their defaults, which the later tests expect to be saved as "0".
    return {static_cast<TriggerMode>(trigger), static_cast<FineTuneMode>(fineTune), drawGuides, placeCursor};
}

// With both boxes ticked, a fallback can be told from a stored 0 in check. Both modes start at 0,
// so for them a fallback and a stored 0 look the same.
const OptionValues kInitial = Opts(0, 0, true, true);

TEST(Settings, SaveWritesTheFixedFiveCharacterCheck) {
    const SavedOptions s = SaveOptions(Opts(1, 0, 1, 0));
    EXPECT_EQ(s.mzfs, L"1");
    EXPECT_EQ(s.wtfs, L"0");
    // Counting from 0, character 1 is drawGuides and character 2 is placeCursor; the rest reads 1,
    // 1, 0 at places 0, 3 and 4 in both checks. Guides on and cursor off give 1-1-0-1-0, and the
    // opposite ticks below give 1-0-1-1-0, so swapping the two places would fail.
    EXPECT_EQ(s.check, L"11010");
    EXPECT_EQ(SaveOptions(Opts(2, 1, 0, 1)).check, L"10110");
}

TEST(Settings, RestoreRoundTripsWhatSaveWrote) {
    // Between them the three values differ from kInitial in each of the four fields, so a field
    // that was never restored would show up.
    for (OptionValues v : {Opts(1, 0, 1, 0), Opts(2, 1, 0, 0), Opts(0, 1, 0, 1)}) {
        const SavedOptions s = SaveOptions(v);
        EXPECT_EQ(RestoreOptions({s.mzfs, s.wtfs, s.check}, kInitial), v);
    }
}

// Unusable input is dropped piece by piece. A bad mzfs such as "3" costs only the trigger, while
// wtfs and check still count. A bad check is refused whole: in "12010" the cursor's 0 is valid,
// yet both boxes stay ticked because the guides' 2 is not.
TEST(Settings, RestoreKeepsInitialValuesForWhatItCannotUse) {
    struct Case {
        const char* what;
        // Filled by position in the order mzfs, wtfs, check; strings left out at the end are
        // absent, which is not the same as empty.
        StoredOptions stored;
        OptionValues expected;
    } cases[] = {
        {"empty store", {}, kInitial},
        {"empty mzfs restores nothing", {L"", L"1", L"10010"}, kInitial},
        {"absent wtfs counts as 0", {L"2", std::nullopt, L"11110"}, Opts(2, 0, 1, 1)},
        {"empty wtfs counts as 0", {L"1", L"", L"11110"}, Opts(1, 0, 1, 1)},
        {"mzfs out of range", {L"3", L"1", L"10010"}, Opts(0, 1, 0, 0)},
        {"mzfs not a digit", {L"x", L"1", L"11010"}, Opts(0, 1, 1, 0)},
        {"mzfs too long", {L"11", L"1", L"11010"}, Opts(0, 1, 1, 0)},
        {"negative wtfs", {L"1", L"-1", L"11010"}, Opts(1, 0, 1, 0)},
        {"wtfs out of range", {L"1", L"2", L"11010"}, Opts(1, 0, 1, 0)},
        {"short Check", {L"1", L"1", L"10"}, Opts(1, 1, 1, 1)},
        {"Check not digits", {L"1", L"1", L"1ab10"}, Opts(1, 1, 1, 1)},
        {"Check digit beyond a tick", {L"1", L"1", L"12010"}, Opts(1, 1, 1, 1)},
        {"Check of absurd length", {L"1", L"1", std::wstring(100000, L'0')}, Opts(1, 1, 1, 1)},
        {"Check of three characters is enough", {L"1", L"1", L"100"}, Opts(1, 1, 0, 0)},
        {"value of another type", {L"1", std::nullopt, std::nullopt}, Opts(1, 0, 1, 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(RestoreOptions(c.stored, kInitial), c.expected) << c.what;
}

TEST(Settings, TheWholeTableChoiceIsOnOnlyForAStoredOne) {
    OptionValues on = kInitial;
    on.wholeTable = true;
    EXPECT_EQ(SaveOptions(on).xdfs, L"1");
    EXPECT_EQ(SaveOptions(kInitial).xdfs, L"0");
    const SavedOptions saved = SaveOptions(on);
    // The fourth string must be xdfs, as the members are filled by position.
    EXPECT_EQ(RestoreOptions({saved.mzfs, saved.wtfs, saved.check, saved.xdfs}, kInitial), on);

    struct Case {
        std::optional<std::wstring> mzfs, xdfs;
        bool expected;
    } cases[] = {
        {L"1", L"1", true},          {L"1", L"0", false},  {L"1", std::nullopt, false}, {L"1", L"", false},
        {L"1", L"2", false},         {L"1", L"11", false}, {L"1", L" 1", false},        {L"1", L"x", false},
        {std::nullopt, L"1", true},  // a value of its own: restored even where the older ones are not
    };
    // Unlike a bad check, which keeps the initial ticks, a missing or bad xdfs must untick the
    // box. Starting from a ticked one shows this; from kInitial, a box left untouched would pass
    // as well.
    for (const Case& c : cases) {
        OptionValues ticked = kInitial;
        ticked.wholeTable = true;  // whatever the box showed, the store decides
        const OptionValues r = RestoreOptions({c.mzfs, L"0", L"11110", c.xdfs}, ticked);
        // The text only labels a failure; "absent" keeps a missing string apart from an empty one,
        // which prints as nothing.
        EXPECT_EQ(r.wholeTable, c.expected) << (c.xdfs ? std::string(c.xdfs->begin(), c.xdfs->end()) : "absent");
    }
}

TEST(Settings, TheShotPreviewIsOnOnlyForAStoredOneAndApartFromTheWholeTable) {
    OptionValues on = kInitial;
    on.shotPreview = true;
    EXPECT_EQ(SaveOptions(on).ycfs, L"1");
    EXPECT_EQ(SaveOptions(on).xdfs, L"0");
    EXPECT_EQ(SaveOptions(kInitial).ycfs, L"0");
    const SavedOptions saved = SaveOptions(on);
    EXPECT_EQ(RestoreOptions({saved.mzfs, saved.wtfs, saved.check, saved.xdfs, saved.ycfs}, kInitial), on);

    // Only these three strings vary; the loop fixes wtfs at "0" and check at "11110".
    struct Case {
        std::optional<std::wstring> mzfs, xdfs, ycfs;
        bool wholeTable, preview;
    } cases[] = {
        {L"1", L"0", L"1", false, true},          {L"1", L"0", L"0", false, false},
        {L"1", L"0", std::nullopt, false, false}, {L"1", L"0", L"", false, false},
        {L"1", L"0", L"2", false, false},         {L"1", L"0", L"11", false, false},
        {L"1", L"0", L"1 ", false, false},        {L"1", L"0", L"x", false, false},
        {std::nullopt, std::nullopt, L"1", false, true},  // restored even where the older ones are not
        {L"1", L"1", std::nullopt, true, false},  // each box has a value of its own
        {L"1", L"1", L"1", true, true},
    };
    for (const Case& c : cases) {
        OptionValues ticked = kInitial;
        // Both boxes start ticked so that a row such as xdfs "1" with no ycfs shows one staying on
        // while the other goes off.
        ticked.wholeTable = ticked.shotPreview = true;  // whatever the boxes showed, the store decides
        const OptionValues r = RestoreOptions({c.mzfs, L"0", L"11110", c.xdfs, c.ycfs}, ticked);
        const std::string what = c.ycfs ? std::string(c.ycfs->begin(), c.ycfs->end()) : "absent";
        EXPECT_EQ(r.shotPreview, c.preview) << what;
        EXPECT_EQ(r.wholeTable, c.wholeTable) << what;
    }
}

TEST(Settings, TheKeysOnlyInTheGameAreOnOnlyForAStoredOneAndApartFromTheOtherBoxes) {
    OptionValues on = kInitial;
    on.keysOnlyInGame = true;
    EXPECT_EQ(SaveOptions(on).rjfs, L"1");
    EXPECT_EQ(SaveOptions(on).xdfs, L"0");
    EXPECT_EQ(SaveOptions(on).ycfs, L"0");
    EXPECT_EQ(SaveOptions(kInitial).rjfs, L"0");
    const SavedOptions saved = SaveOptions(on);
    EXPECT_EQ(RestoreOptions({saved.mzfs, saved.wtfs, saved.check, saved.xdfs, saved.ycfs, saved.rjfs}, kInitial), on);

    struct Case {
        std::optional<std::wstring> mzfs, ycfs, rjfs;
        bool preview, keysOnlyInGame;
    } cases[] = {
        {L"1", L"0", L"1", false, true},          {L"1", L"0", L"0", false, false},
        {L"1", L"0", std::nullopt, false, false}, {L"1", L"0", L"", false, false},
        {L"1", L"0", L"2", false, false},         {L"1", L"0", L"11", false, false},
        {L"1", L"0", L" 1", false, false},        {L"1", L"0", L"y", false, false},
        {std::nullopt, std::nullopt, L"1", false, true},  // restored even where the older ones are not
        {L"1", L"1", std::nullopt, true, false},  // each box has a value of its own
        {L"1", L"1", L"1", true, true},
    };
    for (const Case& c : cases) {
        OptionValues ticked = kInitial;
        ticked.shotPreview = ticked.keysOnlyInGame = true;  // whatever the boxes showed, the store decides
        // xdfs is stored as "0" here to hold its place, since ycfs and rjfs come after it by
        // position.
        const OptionValues r = RestoreOptions({c.mzfs, L"0", L"11110", L"0", c.ycfs, c.rjfs}, ticked);
        const std::string what = c.rjfs ? std::string(c.rjfs->begin(), c.rjfs->end()) : "absent";
        EXPECT_EQ(r.keysOnlyInGame, c.keysOnlyInGame) << what;
        EXPECT_EQ(r.shotPreview, c.preview) << what;
        EXPECT_FALSE(r.wholeTable) << what;
    }
}

TEST(Settings, TheBallOnByTheRulesIsOnOnlyForAStoredOneAndApartFromTheOtherBoxes) {
    OptionValues on = kInitial;
    on.ballOnRules = true;
    const SavedOptions saved = SaveOptions(on);
    EXPECT_EQ(saved.gzfs, L"1");
    EXPECT_EQ(saved.xdfs, L"0");
    EXPECT_EQ(saved.ycfs, L"0");
    EXPECT_EQ(saved.rjfs, L"0");
    EXPECT_EQ(SaveOptions(kInitial).gzfs, L"0");
    // All seven strings in the order of the members; two swapped ones would tick another box.
    EXPECT_EQ(RestoreOptions({saved.mzfs, saved.wtfs, saved.check, saved.xdfs, saved.ycfs, saved.rjfs, saved.gzfs},
                             kInitial),
              on)
        << "the round trip through the store";

    struct Case {
        std::optional<std::wstring> mzfs, xdfs, gzfs;
        bool wholeTable, ballOnRules;
    } cases[] = {
        {L"1", L"0", L"1", false, true},          {L"1", L"0", L"0", false, false},
        {L"1", L"0", std::nullopt, false, false}, {L"1", L"0", L"", false, false},
        {L"1", L"0", L"2", false, false},         {L"1", L"0", L"10", false, false},
        {L"1", L"0", L"1 ", false, false},        {L"1", L"0", L"是", false, false},
        {std::nullopt, std::nullopt, L"1", false, true},  // restored even where the older ones are not
        {L"1", L"1", std::nullopt, true, false},  // each box has a value of its own
        {L"1", L"1", L"1", true, true},
    };
    for (const Case& c : cases) {
        OptionValues ticked = kInitial;
        ticked.wholeTable = ticked.ballOnRules = true;  // whatever the boxes showed, the store decides
        const OptionValues r = RestoreOptions({c.mzfs, L"0", L"11110", c.xdfs, L"0", L"0", c.gzfs}, ticked);
        const std::string what = c.gzfs ? std::string(c.gzfs->begin(), c.gzfs->end()) : "absent";
        EXPECT_EQ(r.ballOnRules, c.ballOnRules) << what;
        EXPECT_EQ(r.wholeTable, c.wholeTable) << what;
        // These two start unticked and are stored as "0", so they would come on only if gzfs or
        // xdfs were read into the wrong box.
        EXPECT_FALSE(r.shotPreview) << what;
        EXPECT_FALSE(r.keysOnlyInGame) << what;
    }
}

}  // namespace
}  // namespace qjx
