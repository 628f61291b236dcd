/*
 * Drives the hotkey handler against a fake desktop, overlay, cursor and shell, and checks the
 * state it leaves together with the drawings and cursor moves it causes. The fixture writes a
 * finished aim straight into the state, so most tests need no screen capture; the F2 tests build
 * their own world with a ball on a table because there an aim may really run. Much of the checking
 * rests on the follow-up step: after a press with an aim shown, the chosen pocket's line is
 * redrawn and the cursor is put on the contact point plus the offsets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fakes.h"
#include "scenes.h"
#include "input/hotkeys.h"

namespace qjx {
namespace {

using fake::Drawing;

constexpr Colour kCyan = 0xFFFF00;
// These are the ids handed to the handler, counted from 1, so F2 is 1 and F9 is 8; the order
// matters, not the key codes.
enum Id { F2 = 1, F3, F4, F5, F6, F7, F8, F9 };

// An aim shown with pocket 2 chosen, its contact point at (380, 90), the window at (100, 50).
struct Hotkeys : ::testing::Test {
    fake::World w;
    // Refers into w, so w has to stay declared before it.
    AimState& s = w.state;

    void SetUp() override {
        s.GameLeft = 100;
        s.GameTop = 50;
        s.AimShown = kTrue;
        s.BestPocket = 2;
        s.PocketX[2] = 400;
        s.PocketY[2] = 55;
        s.GhostX[2] = 380;
        s.GhostY[2] = 90;
    }
    void Press(int id) { OnHotkey(s, w.platform, id); }
    // The follow-up step's traces: the chosen pocket's line and the cursor on its point plus the offset.
    Drawing FollowUpLine() const { return {Drawing::kLine, 400, 55, 380, 90, kCyan}; }
    // Plain int sums without the clamping of the real step, so this is only valid while the
    // coordinates stay inside the 16-bit range.
    Point FollowUpCursor() const { return {380 + 100 + s.AimPointX, 90 + 50 + s.AimPointY}; }
};

// Mode 0 shifts the table offsets by 5 per press and mode 1 the aim offsets by 1, with F5 left, F6
// up, F7 down and F8 right. With no mode selected nothing shifts, yet the line and the cursor move
// still come, once per press.
TEST_F(Hotkeys, FineTuningMovesTheOffsetOfTheSelectedModeOnly) {
    struct Case {
        int fineTune;  // selected fine-tune mode, -1 none
        int id;
        int tableLeft, tableTop, aimX, aimY;
    } cases[] = {
        {0, F5, -5, 0, 0, 0},  {0, F6, 0, -5, 0, 0},  {0, F7, 0, 5, 0, 0},  {0, F8, 5, 0, 0, 0},
        {1, F5, 0, 0, -1, 0},  {1, F6, 0, 0, 0, -1},  {1, F7, 0, 0, 0, 1},  {1, F8, 0, 0, 1, 0},
        {-1, F5, 0, 0, 0, 0},  {-1, F6, 0, 0, 0, 0},  {-1, F7, 0, 0, 0, 0}, {-1, F8, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The offsets add up over presses, so each case has to start from zero for the expected
        // values to hold.
        s.TableLeft = s.TableTop = s.AimPointX = s.AimPointY = 0;
        w.overlay.drawings.clear();
        w.cursor.moves.clear();
        w.options.fineTune = static_cast<FineTuneMode>(c.fineTune);
        w.options.drawGuides = false;  // the follow-up step ignores both check boxes
        w.options.placeCursor = false;
        Press(c.id);
        EXPECT_EQ(s.TableLeft, c.tableLeft) << c.fineTune << " " << c.id;
        EXPECT_EQ(s.TableTop, c.tableTop) << c.fineTune << " " << c.id;
        EXPECT_EQ(s.AimPointX, c.aimX) << c.fineTune << " " << c.id;
        EXPECT_EQ(s.AimPointY, c.aimY) << c.fineTune << " " << c.id;
        EXPECT_EQ(w.overlay.drawings, std::vector<Drawing>{FollowUpLine()});
        EXPECT_EQ(w.cursor.moves, std::vector<Point>{FollowUpCursor()});
    }
}

TEST_F(Hotkeys, EachAimStepMovesTheCursorOnePixel) {
    w.options.fineTune = FineTuneMode::AimPoint;
    for (int i = 0; i < 3; ++i) Press(F8);
    EXPECT_EQ(s.AimPointX, 3);
    EXPECT_EQ(s.TableLeft, 0);
    // The window's left edge 100 plus the contact point's 380 gives 480, so the three presses land
    // on 481, 482 and 483.
    EXPECT_EQ(w.cursor.moves, (std::vector<Point>{{481, 140}, {482, 140}, {483, 140}}));
}

TEST_F(Hotkeys, OffsetsSaturateInsteadOfWrapping) {
    struct Case {
        int fineTune, id;
        std::int16_t AimState::*field;
        std::int16_t limit;
    } cases[] = {
        {0, F5, &AimState::TableLeft, -32768}, {0, F8, &AimState::TableLeft, 32767},
        {0, F6, &AimState::TableTop, -32768},  {0, F7, &AimState::TableTop, 32767},
        {1, F5, &AimState::AimPointX, -32768}, {1, F8, &AimState::AimPointX, 32767},
        {1, F6, &AimState::AimPointY, -32768}, {1, F7, &AimState::AimPointY, 32767},
    };
    for (const auto& c : cases) {
        s.TableLeft = s.TableTop = s.AimPointX = s.AimPointY = 0;
        w.options.fineTune = static_cast<FineTuneMode>(c.fineTune);
        // Enough presses for both step sizes: steps of 1 need 32768 to reach the lower limit,
        // while steps of 5 stand at 32765 after 6553 presses and are cut to 32767 by the next.
        for (int i = 0; i < 40000; ++i) {
            Press(c.id);
            // Checked after each press, because a wrapped value changes sign and could drift back
            // before the final comparison.
            ASSERT_EQ(s.*c.field < 0, c.limit < 0) << "wrapped after " << i + 1 << " presses of " << c.id;
        }
        EXPECT_EQ(s.*c.field, c.limit) << c.id;
    }
}

// 32000 + 1000 is 33000, above the 16-bit maximum, and the vertical sum is its mirror image; each
// must stop at its limit rather than jump to the far side.
TEST_F(Hotkeys, CursorSumsSaturate) {
    s.GhostX[2] = 32000;
    s.GameLeft = 1000;
    s.GhostY[2] = -32000;
    s.GameTop = -1000;
    Press(F3);
    EXPECT_EQ(w.cursor.moves, (std::vector<Point>{{32767, -32768}}));
}

TEST_F(Hotkeys, WithoutAShownAimOnlyF2AndF9Act) {
    s.AimShown = kFalse;
    w.options.fineTune = FineTuneMode::Pockets;
    for (int id : {F3, F4, F5, F6, F7, F8}) Press(id);
    EXPECT_FALSE(s.GuideActive);
    EXPECT_EQ(s.TableLeft, 0);
    EXPECT_EQ(s.TableTop, 0);
    EXPECT_EQ(w.overlay.clears, 0);
    EXPECT_TRUE(w.overlay.drawings.empty());
    EXPECT_TRUE(w.cursor.moves.empty());
}

TEST_F(Hotkeys, F3FlipsTheGuideModeWhileAnAimIsShown) {
    Press(F3);
    EXPECT_TRUE(s.GuideActive);
    Press(F3);
    EXPECT_FALSE(s.GuideActive);
    EXPECT_EQ(w.cursor.moves.size(), 2u);
}

// The aim is withdrawn, but the press still ends with the follow-up step. Pocket0X goes back into
// slot 0 of the pocket list, and the aim offset survives, which puts the cursor at 380 + 100 + 2.
TEST_F(Hotkeys, F4ClearsThenRedrawsTheChosenLine) {
    s.Pocket0X = 380;
    s.Pocket0Y = 90;
    s.GuideActive = kTrue;
    s.AimPointX = 2;
    Press(F4);
    EXPECT_FALSE(s.AimShown);
    EXPECT_FALSE(s.GuideActive);
    EXPECT_EQ(s.PocketX[0], 380);
    EXPECT_EQ(w.overlay.clears, 1);
    EXPECT_EQ(w.overlay.drawings, std::vector<Drawing>{FollowUpLine()});  // drawn on the erased overlay
    EXPECT_EQ(w.cursor.moves, (std::vector<Point>{{482, 140}}));
    EXPECT_EQ(s.AimPointX, 2);
}

TEST_F(Hotkeys, F9HidesThenShowsTheMainWindow) {
    // The second press restores the visible window, so the next round starts from the same state.
    // NextMainVisible holds what the following F9 will do, hence it is the opposite of the current
    // visibility.
    for (Flag shown : {kFalse, kTrue}) {
        s.AimShown = shown;
        w.cursor.moves.clear();
        Press(F9);
        EXPECT_FALSE(w.shell.mainVisible);
        EXPECT_TRUE(s.NextMainVisible);
        Press(F9);
        EXPECT_TRUE(w.shell.mainVisible);
        EXPECT_FALSE(s.NextMainVisible);
        EXPECT_EQ(w.cursor.moves.size(), shown ? 2u : 0u);  // followed by the follow-up step with an aim
    }
}

TEST_F(Hotkeys, F2AimsOnlyInTheHotkeyMode) {
    struct Case {
        int trigger;
        bool aims;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        fake::World fresh;
        fake::PutBallOnTableWithPockets(fresh);
        fresh.options.trigger = static_cast<TriggerMode>(c.trigger);
        // With both boxes off the aim itself draws nothing and leaves the cursor alone, so the
        // single line and single move expected below can only come from the follow-up step.
        fresh.options.drawGuides = false;
        fresh.options.placeCursor = false;
        OnHotkey(fresh.state, fresh.platform, F2);
        EXPECT_EQ(fresh.desktop.captures, c.aims ? 1 : 0) << c.trigger;
        EXPECT_EQ(fresh.state.AimShown, c.aims ? kTrue : kFalse) << c.trigger;
        if (!c.aims) continue;
        // The new aim counts for the follow-up step, which ignores the unticked check boxes.
        const AimState& s2 = fresh.state;
        const int b = s2.BestPocket;
        EXPECT_EQ(fresh.overlay.drawings,
                  (std::vector<Drawing>{{Drawing::kLine, float(s2.PocketX[b]), float(s2.PocketY[b]),
                                         float(s2.GhostX[b]), float(s2.GhostY[b]), kCyan}}));
        EXPECT_EQ(fresh.cursor.moves, (std::vector<Point>{{s2.GhostX[b] + 100, s2.GhostY[b] + 50}}));
    }
}

TEST_F(Hotkeys, F2WhileAnAimIsShown) {
    struct Case {
        int trigger;
        bool aimsAgain;
    } cases[] = {{0, false}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        fake::World fresh;
        fake::PutBallOnTableWithPockets(fresh);
        AimState& s2 = fresh.state;
        s2.AimShown = kTrue;
        // A marker: a new aim carries the old BallX over into PrevBallX, so 11 there shows that
        // the aim ran, and 0 that the key only repeated the follow-up step.
        s2.BallX = 11;
        s2.BestPocket = 2;
        fresh.options.trigger = static_cast<TriggerMode>(c.trigger);
        OnHotkey(s2, fresh.platform, F2);
        EXPECT_EQ(fresh.desktop.captures, c.aimsAgain ? 1 : 0) << c.trigger;
        EXPECT_EQ(s2.PrevBallX, c.aimsAgain ? 11 : 0) << c.trigger;
        ASSERT_FALSE(fresh.cursor.moves.empty()) << c.trigger;
        // Read after the press, since a new aim may choose another pocket than the 2 set above.
        const int b = s2.BestPocket;
        // Only the last move and drawing are compared, because here the check boxes keep their
        // defaults and the aim may add its own before the follow-up step.
        EXPECT_EQ(fresh.cursor.moves.back(), (Point{s2.GhostX[b] + 100, s2.GhostY[b] + 50})) << c.trigger;
        ASSERT_FALSE(fresh.overlay.drawings.empty());
        EXPECT_EQ(fresh.overlay.drawings.back().colour, kCyan);
    }
}

}  // namespace
}  // namespace qjx
