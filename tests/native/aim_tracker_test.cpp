#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "aim/aim_tracker.h"
#include "fakes.h"
#include "scenes.h"

namespace qjx {
namespace {

using fake::Drawing;

constexpr Colour kRed = 0x0000FF;
constexpr Colour kYellow = 0x00FFFF;
constexpr Colour kCyan = 0xFFFF00;
constexpr Colour kMagenta = 0xFF00FF;

Drawing Line(float x1, float y1, float x2, float y2, Colour c) { return {Drawing::kLine, x1, y1, x2, y2, c}; }
Drawing Circle(float x, float y, float r, Colour c) { return {Drawing::kCircle, x, y, r, 0.0f, c}; }

// A table whose pockets all differ on the axis that matters, a window at (100, 50), a shown aim at a ball
// at (300, 200) with radius 16, in the right-button mode so that no tick locates a ball by itself.
struct Tracker : ::testing::Test {
    fake::World w;
    AimState& s = w.state;

    void SetUp() override {
        const std::int16_t px[kTargets] = {0, 60, 400, 740, 60, 400, 735};
        const std::int16_t py[kTargets] = {0, 60, 55, 60, 420, 425, 420};
        for (int i = 0; i < kTargets; ++i) {
            s.PocketX[i] = px[i];
            s.PocketY[i] = py[i];
        }
        s.GameLeft = 100;
        s.GameTop = 50;
        s.BallRadius = 16.0f;
        s.BallX = 300;
        s.BallY = 200;
        s.AimShown = kTrue;
        s.BestPocket = 6;
        w.options.trigger = TriggerMode::RightButton;
    }
    // The cursor in window pixels.
    void CursorAt(int cx, int cy) { w.cursor.position = {cx + s.GameLeft, cy + s.GameTop}; }
    void Ghost(int i, int x, int y) {
        s.GhostX[i] = static_cast<std::int16_t>(x);
        s.GhostY[i] = static_cast<std::int16_t>(y);
    }
    void Tick() { TrackerTick(s, w.platform); }
};

TEST_F(Tracker, GuideModeDrawsTheNineReboundLinesOverWhatIsShown) {
    s.BallX = 300;
    s.BallY = 200;
    s.PrevBallX = 500;
    s.PrevBallY = 300;
    s.PocketY[1] = 67;
    s.GuideActive = kTrue;
    w.overlay.drawings.push_back(Circle(1, 2, 3, kRed));  // something already on the overlay
    CursorAt(310, 205);

    Tick();

    const std::vector<Drawing> expected = {
        Circle(1, 2, 3, kRed),
        Line(300, 200, 500, -166, kYellow),        // top cushion, y = 67
        Line(300, 200, 500, 2 * 420 - 300, kYellow),  // bottom, y = PocketY(4)
        Line(300, 200, 2 * 60 - 500, 300, kYellow),   // left, x = PocketX(1)
        Line(300, 200, 2 * 740 - 500, 300, kYellow),  // right, x = PocketX(3)
        Line(500, 300, 300, -66, kYellow),
        Line(500, 300, 300, 2 * 420 - 200, kYellow),
        Line(500, 300, 2 * 60 - 300, 200, kYellow),
        Line(500, 300, 2 * 740 - 300, 200, kYellow),
        Line(500, 300, 300, 200, kMagenta),
    };
    EXPECT_EQ(w.overlay.drawings, expected);
    EXPECT_EQ(w.overlay.clears, 0);
    EXPECT_EQ(s.CursorPos, Point{});  // tracking stops: the cursor is not even read
    EXPECT_TRUE(w.cursor.moves.empty());
}

TEST_F(Tracker, ReboundMirrorsDoNotWrapAtSixteenBits) {
    s.GuideActive = kTrue;
    s.PocketY[1] = 30000;
    s.PrevBallX = 10;
    s.PrevBallY = 5000;
    Tick();
    ASSERT_FALSE(w.overlay.drawings.empty());
    EXPECT_EQ(w.overlay.drawings[0].d, 55000.0f);
}

TEST_F(Tracker, GuideModeWithoutDrawingTracksAsUsual) {
    s.GuideActive = kTrue;
    w.options.drawGuides = false;
    CursorAt(300, 210);
    Tick();
    EXPECT_EQ(w.overlay.clears, 1);
    EXPECT_EQ(s.CursorPos, (Point{400, 260}));
    EXPECT_TRUE(w.overlay.drawings.empty());
    EXPECT_TRUE(s.AimShown);
}

// Every bound of the table rectangle is exclusive; R is the single-precision radius, 0 before any locate.
TEST_F(Tracker, TableRectangleBoundsAreExclusive) {
    struct Case {
        float radius;
        int cx, cy;
        bool inside;
    } cases[] = {
        {16.0f, 44, 200, false},  {16.0f, 45, 200, true},    // left: PocketX(1) - R
        {16.0f, 756, 200, false}, {16.0f, 755, 200, true},   // right: PocketX(3) + R
        {16.0f, 300, 39, false},  {16.0f, 300, 40, true},    // top: PocketY(2) - R
        {16.0f, 300, 441, false}, {16.0f, 300, 440, true},   // bottom: PocketY(5) + R
        {12.6f, 47, 200, false},  {12.6f, 48, 200, true},    // 47.4
        {0.0f, 60, 200, false},   {0.0f, 61, 200, true},     // the pocket points themselves
        {0.0f, 300, 425, false},  {0.0f, 300, 424, true},
    };
    for (const auto& c : cases) {
        w.overlay.clears = 0;
        s.BallRadius = c.radius;
        s.BallX = s.BallY = 0;  // far from every cursor above: an inside cursor leaves the aim
        s.AimShown = kTrue;
        s.AimPointX = 7;
        CursorAt(c.cx, c.cy);
        Tick();
        EXPECT_EQ(w.overlay.clears, c.inside ? 2 : 1) << c.radius << " " << c.cx << "," << c.cy;
        EXPECT_EQ(s.AimPointX, c.inside ? 0 : 7) << c.radius << " " << c.cx << "," << c.cy;
        EXPECT_EQ(s.AimShown, c.inside ? kFalse : kTrue) << c.radius << " " << c.cx << "," << c.cy;
        EXPECT_EQ(s.CursorPos, (Point{c.cx + 100, c.cy + 50}));
    }
}

TEST_F(Tracker, NearTheBallReAimsFartherLeavesTheAim) {
    struct Case {
        float radius;
        int cx, cy;
        bool reAim;
    } cases[] = {
        {16.0f, 347, 200, true}, {16.0f, 348, 200, false},  // 3R = 48
        {16.0f, 300, 200, true},
        {0.0f, 300, 200, false},  // nothing is nearer than 0: before any locate every tick leaves
        {12.6f, 337, 200, true}, {12.6f, 338, 200, false},  // 37.8
    };
    for (const auto& c : cases) {
        s.BallRadius = c.radius;
        s.AimShown = kFalse;
        s.AimPointY = 3;
        CursorAt(c.cx, c.cy);
        Tick();
        EXPECT_EQ(s.AimShown, c.reAim ? kTrue : kFalse) << c.radius << " " << c.cx;
        EXPECT_EQ(s.AimPointY, c.reAim ? 3 : 0) << c.radius << " " << c.cx;
    }
}

// The best distance is an integer: after 10.63 it is 11, so 10.82 still wins although it is farther.
TEST_F(Tracker, NearestContactPointUsesTheRoundedBest) {
    CursorAt(300, 210);
    Ghost(1, 307, 218);  // sqrt(113) = 10.63
    Ghost(2, 306, 219);  // sqrt(117) = 10.82
    Tick();
    EXPECT_EQ(s.BestPocket, 2);
    EXPECT_EQ(s.Pocket0X, 306);
    EXPECT_EQ(s.Pocket0Y, 219);
}

TEST_F(Tracker, EqualDistancesKeepTheLowerIndex) {
    CursorAt(300, 210);
    Ghost(2, 303, 214);
    Ghost(3, 304, 213);
    Ghost(4, 305, 210);
    Tick();
    EXPECT_EQ(s.BestPocket, 2);
}

TEST_F(Tracker, ChainedTargetTakesPartAndIsMarked) {
    s.PocketX[0] = 250;
    s.PocketY[0] = 150;
    Ghost(0, 305, 212);
    CursorAt(300, 210);
    Tick();
    EXPECT_EQ(s.BestPocket, 0);
    // Target 0 chosen: its own point gets a yellow circle right after the cyan line.
    ASSERT_GE(w.overlay.drawings.size(), 3u);
    EXPECT_EQ(w.overlay.drawings[2], Circle(250, 150, 16, kYellow));
}

TEST_F(Tracker, ReAimDrawsInOrderAndPlacesTheCursor) {
    CursorAt(300, 210);
    Ghost(1, 320, 210);  // 20 away: chosen, but too far for the snap
    for (int i = 2; i <= 5; ++i) Ghost(i, 500 + i, 100 + i);
    Ghost(0, 9, 8);
    s.AimPointX = 2;
    s.AimPointY = -1;

    Tick();

    // The previous target 6 is recomputed from the ball: (300,200) away from (735,420), 32 px.
    std::vector<Drawing> expected = {
        Line(735, 420, 271, 186, kRed),
        Line(60, 60, 320, 210, kCyan),
    };
    for (int i = 1; i <= 6; ++i) {
        expected.push_back(Circle(s.PocketX[i], s.PocketY[i], 16, kRed));
        expected.push_back(Circle(s.GhostX[i], s.GhostY[i], 16, kRed));
    }
    expected.push_back(Circle(9, 8, 16, kYellow));
    EXPECT_EQ(w.overlay.drawings, expected);
    EXPECT_EQ(s.GhostX[6], 271);
    EXPECT_EQ(s.GhostY[6], 186);
    EXPECT_EQ(s.BestPocket, 1);
    EXPECT_EQ(s.Pocket0X, 320);
    EXPECT_EQ(s.Pocket0Y, 210);
    EXPECT_TRUE(s.AimShown);
    EXPECT_EQ(w.overlay.shows, 0);  // a re-aim neither shows nor raises the overlay
    // Placed once, on the contact point plus the offset. The snap compares the cursor as read before the
    // move, so it does not place it a second time.
    EXPECT_EQ(w.cursor.moves, (std::vector<Point>{{320 + 100 + 2, 210 + 50 - 1}}));
}

// A cursor the tick finds resting on the contact point (offset included) is not placed there again; one a
// pixel away on either axis still is, by the re-aim and then by the snap.
TEST_F(Tracker, ACursorAlreadyOnTheContactPointIsNotMovedAgain) {
    struct Case {
        int cursorX, cursorY;
        bool moved;
    };
    for (const Case c : {Case{322, 209, false}, Case{323, 209, true}, Case{322, 208, true}}) {
        SCOPED_TRACE(testing::Message() << c.cursorX << "," << c.cursorY);
        s.AimShown = kTrue;
        s.BestPocket = 6;
        for (int i = 2; i <= 5; ++i) Ghost(i, 500 + i, 100 + i);
        Ghost(0, 9, 8);
        Ghost(1, 320, 210);
        s.AimPointX = 2;
        s.AimPointY = -1;
        w.cursor.moves.clear();
        CursorAt(c.cursorX, c.cursorY);

        Tick();

        EXPECT_EQ(s.BestPocket, 1);
        EXPECT_EQ(s.Pocket0X, 320);
        EXPECT_EQ(s.Pocket0Y, 210);
        if (c.moved)
            EXPECT_EQ(w.cursor.moves, (std::vector<Point>(2, Point{320 + 100 + 2, 210 + 50 - 1})));
        else
            EXPECT_TRUE(w.cursor.moves.empty());
        EXPECT_EQ(w.cursor.position, (Point{420 + 2, 260 - 1}));
    }
}

TEST_F(Tracker, CheckBoxesGateDrawingAndCursor) {
    CursorAt(300, 210);
    Ghost(1, 320, 210);
    w.options.drawGuides = false;
    w.options.placeCursor = false;
    Tick();
    EXPECT_TRUE(w.overlay.drawings.empty());
    EXPECT_TRUE(w.cursor.moves.empty());
    EXPECT_EQ(s.BestPocket, 1);
    EXPECT_EQ(s.Pocket0X, 320);
    EXPECT_TRUE(s.AimShown);
}

// The re-aimed contact point of the chosen target, here the chained target 0.
TEST_F(Tracker, ReAimRecomputesTheChosenContactPoint) {
    struct Case {
        int ballX, ballY, targetX, targetY;
        float radius;
        int wantX, wantY;
    } cases[] = {
        {300, 200, 72, 95, 16.0f, 329, 213},
        {300, 200, 100, 200, 0.25f, 300, 200},  // 300.5 to the even neighbour
        {301, 200, 101, 200, 0.25f, 302, 200},  // 301.5
        {300, 200, 300, 200, 16.0f, -5, -6},    // ball on the target: no direction, keeps the old point
        {32760, 200, 0, 200, 16.0f, -5, 200},   // 32792 does not fit: X keeps the old value
    };
    for (const auto& c : cases) {
        s.PocketX[3] = 32767;  // widen the table so every ball above lies on it
        s.BestPocket = 0;
        s.BallX = c.ballX;
        s.BallY = c.ballY;
        s.PocketX[0] = static_cast<std::int16_t>(c.targetX);
        s.PocketY[0] = static_cast<std::int16_t>(c.targetY);
        s.BallRadius = c.radius;
        Ghost(0, -5, -6);
        CursorAt(c.ballX, c.ballY);
        Tick();
        EXPECT_EQ(s.GhostX[0], c.wantX) << c.ballX << "," << c.ballY << " -> " << c.targetX;
        EXPECT_EQ(s.GhostY[0], c.wantY) << c.ballX << "," << c.ballY << " -> " << c.targetX;
    }
}

TEST_F(Tracker, LeavingTheAimClearsItAndEveryOffset) {
    s.AimPointX = 4;
    s.AimPointY = -3;
    s.TableLeft = -10;
    s.TableTop = 15;
    s.GuideActive = kTrue;
    w.options.drawGuides = false;  // with drawing off the guide mode tracks
    s.Pocket0X = 11;
    s.Pocket0Y = 12;
    CursorAt(500, 300);
    Tick();
    EXPECT_FALSE(s.AimShown);
    EXPECT_FALSE(s.GuideActive);
    EXPECT_EQ(s.PocketX[0], 11);
    EXPECT_EQ(s.PocketY[0], 12);
    EXPECT_EQ(s.AimPointX, 0);
    EXPECT_EQ(s.AimPointY, 0);
    EXPECT_EQ(s.TableLeft, 0);
    EXPECT_EQ(s.TableTop, 0);
    EXPECT_EQ(s.BestPocket, 6);  // the choice survives for the next re-aim
    EXPECT_TRUE(w.cursor.moves.empty());
}

// After leaving the aim a cursor within R of the chosen contact point is put on it (offsets now 0) and
// that point becomes the one a later clear chains to.
TEST_F(Tracker, SnapAfterLeavingTheAim) {
    for (bool placeCursor : {true, false}) {
        s.AimShown = kTrue;
        s.AimPointX = 5;
        s.Pocket0X = 11;
        s.BestPocket = 6;
        Ghost(6, 355, 203);
        w.options.placeCursor = placeCursor;
        w.cursor.moves.clear();
        CursorAt(360, 200);  // 60 from the ball, 5.8 from the contact point
        Tick();
        EXPECT_FALSE(s.AimShown);
        EXPECT_EQ(s.PocketX[0], 11);
        EXPECT_EQ(s.Pocket0X, 355);
        EXPECT_EQ(s.Pocket0Y, 203);
        if (placeCursor)
            EXPECT_EQ(w.cursor.moves, (std::vector<Point>{{455, 253}}));
        else
            EXPECT_TRUE(w.cursor.moves.empty());
    }
}

TEST_F(Tracker, SnapNeedsTheCursorStrictlyWithinR) {
    s.BestPocket = 6;
    Ghost(6, 364, 200);
    s.Pocket0X = 11;
    CursorAt(348, 200);  // exactly 16 from the contact point, 48 from the ball: leaves, no snap
    Tick();
    EXPECT_EQ(s.Pocket0X, 11);
    EXPECT_TRUE(w.cursor.moves.empty());
}

// In the right-button and hotkey modes the tick never locates: a cleared aim comes back near the last
// ball. In the automatic mode the tick aims afresh instead (here there is no table, so nothing comes).
TEST_F(Tracker, ClearedAimComesBackNearTheLastBallOutsideAutomaticMode) {
    struct Case {
        int trigger;
        Flag shownAfter;
    } cases[] = {{1, kTrue}, {2, kTrue}, {0, kFalse}};
    for (const auto& c : cases) {
        s.AimShown = kFalse;
        w.options.trigger = static_cast<TriggerMode>(c.trigger);
        CursorAt(305, 205);
        Tick();
        EXPECT_EQ(s.AimShown, c.shownAfter) << c.trigger;
        EXPECT_EQ(w.desktop.captures, 0);
    }
}

TEST_F(Tracker, CursorSumsSaturate) {
    s.GameLeft = 1000;
    s.GameTop = -1000;
    s.AimPointX = 100;
    s.AimPointY = -100;
    s.PocketX[3] = 32767;
    s.PocketY[5] = 32767;
    s.BallX = 32000;
    s.BallY = 200;
    Ghost(1, 32010, 200);
    Ghost(6, 0, 0);
    s.BestPocket = 1;
    s.PocketX[1] = 31990;  // ball lies between pocket 1 and its contact point, 10 px each
    s.PocketY[1] = 200;
    s.PocketY[2] = -32768;
    CursorAt(32000, 200);
    s.BallRadius = 5.0f;  // contact point 32010
    Tick();
    ASSERT_FALSE(w.cursor.moves.empty());
    EXPECT_EQ(w.cursor.moves[0], (Point{32767, 200 - 1000 - 100}));
}

// A bare 8/9-ball table in a window at (100, 50) with one ball of radius 12 centred at (300, 200).
TEST_F(Tracker, AutomaticModeAimsOnlyWhileNoAimIsShown) {
    fake::PutBallOnTable(w);
    w.options.trigger = TriggerMode::Automatic;
    s.AimShown = kFalse;
    s.BallX = s.BallY = 0;
    s.AimPointX = 3;
    CursorAt(302, 203);
    Tick();
    EXPECT_EQ(w.desktop.captures, 1);
    EXPECT_EQ(w.cursor.reads, 1) << "the look under the cursor reads it once a tick";
    EXPECT_TRUE(s.AimShown);
    EXPECT_EQ(s.BallX, 300);
    EXPECT_EQ(s.BallY, 200);
    EXPECT_EQ(s.AimPointX, 3);

    Tick();  // the aim is shown now: a re-aim from the stored ball, no capture
    EXPECT_EQ(w.desktop.captures, 1);
    EXPECT_TRUE(s.AimShown);

    CursorAt(600, 300);  // far from the ball: leaves
    Tick();
    EXPECT_FALSE(s.AimShown);
    CursorAt(302, 203);  // and back: aims afresh
    Tick();
    EXPECT_EQ(w.desktop.captures, 2);
    EXPECT_TRUE(s.AimShown);
}

}  // namespace
}  // namespace qjx
