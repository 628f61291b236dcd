#include <gtest/gtest.h>

#include <cstdint>

#include "input/hotkey_scope.h"

namespace qjx {
namespace {

constexpr std::uint32_t kGame = 40, kOwn = 70, kBrowser = 90;

TEST(HotkeyScope, TheWindowInFrontBelongsToTheGameToQjxToNobodyOrToAnother) {
    struct Case {
        std::uint32_t front, game;
        FrontOwner owner;
    } cases[] = {
        {kGame, kGame, FrontOwner::Game},
        {kOwn, kGame, FrontOwner::ThisProgram},
        {kBrowser, kGame, FrontOwner::Other},
        {0, kGame, FrontOwner::Nobody},
        {kGame, 0, FrontOwner::Other},       // a game window seen before the tracking tick found the game
        {kOwn, 0, FrontOwner::ThisProgram},  // no game yet: QJX is still itself
        {0, 0, FrontOwner::Nobody},          // no window in front and no game: not "the game"
        {kOwn, kOwn, FrontOwner::ThisProgram},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OwnerOfFront(c.front, c.game, kOwn), c.owner) << c.front << " in front, game " << c.game;
}

TEST(HotkeyScope, UntickedTheKeysAreHeldWhateverIsInFrontTickedOnlyForTheGameAndQjx) {
    struct Case {
        FrontOwner front;
        bool unticked, ticked;
    } cases[] = {
        {FrontOwner::Game, true, true},
        {FrontOwner::ThisProgram, true, true},
        {FrontOwner::Other, true, false},
        {FrontOwner::Nobody, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldHoldHotkeys(false, c.front), c.unticked) << int(c.front);
        EXPECT_EQ(ShouldHoldHotkeys(true, c.front), c.ticked) << int(c.front);
    }
}

// A player's afternoon, one foreground change (or tick of the box) after another: the keys are registered
// only when they are not held, and given back only when they are.
TEST(HotkeyScope, TheKeysAreTakenAndGivenBackOnlyOnAChange) {
    struct Step {
        const char* what;
        bool onlyInGame;
        std::uint32_t front, game;
        HotkeyStep step;
        bool heldAfter;
    } steps[] = {
        {"start-up, box off, QJX in front", false, kOwn, 0, HotkeyStep::Keep, true},
        {"box off, the browser in front", false, kBrowser, kGame, HotkeyStep::Keep, true},
        {"box ticked in QJX", true, kOwn, kGame, HotkeyStep::Keep, true},
        {"the browser comes to the front", true, kBrowser, kGame, HotkeyStep::GiveBack, false},
        {"another program after it", true, kBrowser + 1, kGame, HotkeyStep::Keep, false},
        {"nothing in front", true, 0, kGame, HotkeyStep::Keep, false},
        {"the game comes to the front", true, kGame, kGame, HotkeyStep::Take, true},
        {"QJX after the game", true, kOwn, kGame, HotkeyStep::Keep, true},
        {"the browser again", true, kBrowser, kGame, HotkeyStep::GiveBack, false},
        {"the box unticked while the keys are given back", false, kBrowser, kGame, HotkeyStep::Take, true},
        {"the game ended, the browser in front, box off", false, kBrowser, 0, HotkeyStep::Keep, true},
        {"the box ticked again, the game gone", true, kBrowser, 0, HotkeyStep::GiveBack, false},
    };
    bool held = true;  // the start-up registers them
    for (const Step& s : steps) {
        const HotkeyStep step = NextHotkeyStep(held, ShouldHoldHotkeys(s.onlyInGame, OwnerOfFront(s.front, s.game, kOwn)));
        EXPECT_EQ(step, s.step) << s.what;
        if (step != HotkeyStep::Keep) held = step == HotkeyStep::Take;
        EXPECT_EQ(held, s.heldAfter) << s.what;
    }
}

}  // namespace
}  // namespace qjx
