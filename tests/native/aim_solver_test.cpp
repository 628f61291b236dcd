// ComputeAim and ClearAim on a synthetic 8/9-ball table in the enlarged window (ball radius 16):
// contact points, the nearest-pocket choice, what is drawn, where the cursor goes, and re-entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "aim/aim_solver.h"
#include "aim/solver_contact.h"
#include "fakes.h"

namespace qjx {
namespace {

// Colours are 0xBBGGRR, so 0x0000FF is red. Red marks the aimed ball and the six pockets' contact
// points, yellow the contact point of target 0, and cyan the line from the chosen target to its
// contact point.
constexpr Colour kRed = 0x0000FF, kYellow = 0x00FFFF, kCyan = 0xFFFF00;
// Screen position of the window. The solver's balls, pockets and contact points are
// window-relative while the cursor and desktop pixels are in screen coordinates, so every cursor
// expectation adds these. They differ from each other, so a missed or swapped shift changes the
// numbers.
constexpr int kLeft = 100, kTop = 50;

// Only the low byte varies, wrapping at 256, so the cloth is textured but fully determined by
// position: (0, 0) gives 0x206000 and (10, 10) gives 0x2060C8.
Colour Cloth(int x, int y) { return 0x206000u + Colour((x * 7 + y * 13) & 0xFF); }

// One fake window with its state, ready to aim in. A test sets pockets and options, paints a ball,
// which also moves the cursor, and then calls Aim. `st` refers into this object's own `w`, so a
// copied Table would still refer to the source's state; keep it in place or on the heap.
struct Table {
    fake::World w;
    AimState& st = w.state;

    Table() {
        st.TableKind = PoolEnlarged;
        st.GameLeft = kLeft;
        st.GameTop = kTop;
        w.surfaces.captureWidth = 1024;
        w.surfaces.captureHeight = 588;
        Image bare(1024, 588);
        for (int y = 0; y < bare.height; ++y)
            for (int x = 0; x < bare.width; ++x) bare.At(x, y) = Cloth(x, y);
        w.surfaces.templates[PoolEnlarged] = bare;
        // The desktop shows the very image stored as the template, so the two differ only where
        // Ball paints.
        w.desktop.Blit(bare, kLeft, kTop);
        w.options.trigger = TriggerMode::RightButton;  // right button: the size band is the locator's business
        // Pockets far from the balls used below, so the one a test sets is the nearest.
        const int px[7] = {0, 20, 512, 1004, 20, 512, 1004}, py[7] = {0, 20, 10, 20, 570, 580, 570};
        // Starts at 1: index 0 is the chained target, not a pocket, and px[0] and py[0] are mere
        // filler. It keeps its initial value until ClearAim or a test sets it.
        for (int i = 1; i <= 6; ++i) SetPocket(i, px[i], py[i]);
    }
    void SetPocket(int i, int x, int y) {
        st.PocketX[i] = std::int16_t(x);
        st.PocketY[i] = std::int16_t(y);
    }
    // A ball, window-relative, and the cursor resting on it.
    void Ball(int cx, int cy, int r = 15) {
        // Both ends are included, so the disc is symmetric about its centre pixel and 2r + 1 wide,
        // 31 pixels for r = 15. Corners of the square fail the circle test and stay cloth.
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    w.desktop.SetPixel(x + kLeft, y + kTop, 0xF0F0F0);
        // Off centre on purpose: a solver that took the cursor for the ball's centre would report
        // (303, 198) instead of (300, 200).
        PointAt(cx + 3, cy - 2);
    }
    void PointAt(int x, int y) { w.cursor.position = {x + kLeft, y + kTop}; }
    void Aim() { ComputeAim(st, w.platform); }
};

TEST(AimSolverContact, ContactCoordinateEvaluatesInDouble) {
    struct Case {
        const char* what;
        float radius;
        std::int64_t delta;
        double distance;
        std::int64_t ballScreen, edge;
        std::optional<std::int16_t> expected;
    };
    // Distance from pocket (72, 95) to ball (300, 200), the layout that the aim tests below use as
    // well.
    const double d = std::sqrt(228.0 * 228.0 + 105.0 * 105.0);
    // Expected is ballScreen + 2 * radius * delta / distance - edge, with halves going to the even
    // neighbour: 400 + 32 * 228 / 251.01 - 100 = 329.066 gives 329. No distance means no
    // direction, hence no value. 32760 + 32 = 32792 passes 32767 and is refused, while -32736 - 32
    // = -32768 just fits.
    const Case cases[] = {
        {"worked example x: 329.066", 16.0f, 228, d, 400, 100, 329},
        {"worked example y: 213.386", 16.0f, 105, d, 250, 50, 213},
        {"exact half to even below", 16.25f, 100, 100.0, 400, 100, 332},
        {"exact half to even above", 16.25f, 100, 100.0, 401, 100, 334},
        {"negative exact half", 16.25f, -100, 100.0, 400, 100, 268},
        {"zero distance", 16.0f, 0, 0.0, 400, 100, std::nullopt},
        {"beyond 16 bits", 16.0f, 100, 100.0, 32760, 0, std::nullopt},
        {"lowest 16-bit value", 16.0f, -100, 100.0, -32736, 0, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ContactCoordinate(c.radius, c.delta, c.distance, c.ballScreen, c.edge), c.expected);
    }
}

// Ball (300, 200), pocket (72, 95), R = 16: contact (329, 213), everything drawn in order.
TEST(AimSolver, WorkedExampleDrawsChoosesAndPlaces) {
    Table t;
    t.SetPocket(1, 72, 95);
    t.Ball(300, 200);
    t.Aim();
    AimState& st = t.st;
    // The cursor is kept in screen coordinates: 303 + 100 and 198 + 50. The ball's centre below is
    // window-relative.
    EXPECT_EQ(st.CursorPos, (Point{403, 248}));
    EXPECT_EQ(st.BallX, 300);
    EXPECT_EQ(st.BallY, 200);
    EXPECT_EQ(st.BallRadius, 16.0f);
    EXPECT_EQ(st.GhostX[1], 329);
    EXPECT_EQ(st.GhostY[1], 213);
    EXPECT_EQ(st.BestPocket, 1);
    // The chosen contact point is held apart from the target list here; ClearAim later makes it
    // target 0 for the next ball.
    EXPECT_EQ(st.Pocket0X, 329);
    EXPECT_EQ(st.Pocket0Y, 213);
    EXPECT_TRUE(st.AimShown);
    // The chained target is still the window's corner: its contact point lies away from it.
    EXPECT_EQ(st.GhostX[0], 327);
    EXPECT_EQ(st.GhostY[0], 218);

    // The comparison is by order as well as content: the ball, pockets 1 to 6, the chained target,
    // then the line, nine drawings in all. Other tests rely on this by taking the last entry as
    // the line and entry 7 as the chained circle.
    std::vector<fake::Drawing> expected{{fake::Drawing::kCircle, 300, 200, 16, 0, kRed}};
    for (int i = 1; i <= 6; ++i)
        expected.push_back({fake::Drawing::kCircle, float(st.GhostX[i]), float(st.GhostY[i]), 16, 0, kRed});
    expected.push_back({fake::Drawing::kCircle, 327, 218, 16, 0, kYellow});
    expected.push_back({fake::Drawing::kLine, 72, 95, 329, 213, kCyan});
    EXPECT_EQ(t.w.overlay.drawings, expected);
    EXPECT_EQ(t.w.overlay.clears, 1);
    EXPECT_EQ(t.w.overlay.shows, 1);
    EXPECT_EQ(t.w.cursor.moves, (std::vector<Point>{{429, 263}}));
    // Every pocket's contact point lies two radii beyond the ball, on the line from the pocket.
    for (int i = 0; i <= 6; ++i) {
        SCOPED_TRACE(testing::Message() << "target " << i);
        // Rounding moves each coordinate by up to 0.5, so a point by up to 0.707 diagonally; 0.75
        // allows that and little more.
        EXPECT_NEAR(std::hypot(st.GhostX[i] - 300.0, st.GhostY[i] - 200.0), 32.0, 0.75);
        // Divided by the distance from target to ball, this cross product is how far the contact
        // point lies off the line through both, with the same rounding allowance.
        const double cross = (300.0 - st.PocketX[i]) * (st.GhostY[i] - 200.0) - (200.0 - st.PocketY[i]) * (st.GhostX[i] - 300.0);
        EXPECT_LT(std::abs(cross) / std::hypot(300.0 - st.PocketX[i], 200.0 - st.PocketY[i]), 0.75);
    }
}

TEST(AimSolver, NearestPocketWithTiesToTheLowerIndex) {
    struct Case {
        const char* what;
        std::vector<std::tuple<int, int, int>> pockets;  // index, x, y
        int best;
    };
    // From the ball at (300, 200) the distances are 100 and 100; 101, 100 and 100; 10 and 60.
    // Target 0 never competes, so pocket 6 wins the third case. In the last all six are out of
    // range, the choice stays 0, and the chained target supplies the contact point and the line.
    const Case cases[] = {
        {"2 and 5 equally near", {{2, 300, 100}, {5, 300, 300}}, 2},
        {"4 and 6 equally near, 3 a pixel farther", {{3, 300, 301}, {4, 200, 200}, {6, 400, 200}}, 4},
        {"the chained target is nearer than any pocket", {{0, 300, 190}, {6, 300, 260}}, 6},
        {"every pocket 10000 or more away", {{1, -32000, -32000}, {2, -32000, -32000}, {3, -32000, 32000},
                                             {4, 32000, -32000}, {5, 32000, 32000}, {6, -32000, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        for (auto [i, x, y] : c.pockets) t.SetPocket(i, x, y);
        t.Ball(300, 200);
        t.Aim();
        EXPECT_EQ(t.st.BestPocket, c.best);
        EXPECT_EQ(t.st.Pocket0X, t.st.GhostX[c.best]);
        EXPECT_EQ(t.st.Pocket0Y, t.st.GhostY[c.best]);
        // Must stop the test here, since back() on an empty vector is undefined.
        ASSERT_FALSE(t.w.overlay.drawings.empty());
        const fake::Drawing line = t.w.overlay.drawings.back();
        EXPECT_EQ(line, (fake::Drawing{fake::Drawing::kLine, float(t.st.PocketX[c.best]), float(t.st.PocketY[c.best]),
                                       float(t.st.GhostX[c.best]), float(t.st.GhostY[c.best]), kCyan}));
    }
}

// With a radius of 16.25 a pocket straight across puts the contact point 32.5 pixels from the ball.
TEST(AimSolver, ExactHalvesGoToTheEvenNeighbour) {
    struct Case {
        int bx, by, pocketX, pocketY;
        int gx, gy;
    };
    // Twice 16.25 is 32.5, so 300 + 32.5 = 332.5 goes down to 332 but 301 + 32.5 = 333.5 goes up
    // to 334. Rounding halves away from zero would fail the first, truncating the second. The
    // window offsets are even, so they do not disturb which neighbour is even.
    const Case cases[] = {
        {300, 200, 100, 200, 332, 200},  // 332.5
        {301, 200, 100, 200, 334, 200},  // 333.5
        {300, 200, 500, 200, 268, 200},  // 267.5
        {301, 200, 500, 200, 268, 200},  // 268.5
        {300, 201, 300, 400, 300, 168},  // 168.5
        {300, 200, 300, 30, 300, 232},   // 232.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ball " << c.bx << "," << c.by);
        Table t;
        // The radius is looked up by table kind, so it has to be replaced before Aim runs.
        t.st.BallRadiusTable[PoolEnlarged] = 16.25f;
        t.SetPocket(2, c.pocketX, c.pocketY);
        t.Ball(c.bx, c.by);
        t.Aim();
        ASSERT_EQ(t.st.BestPocket, 2);
        EXPECT_EQ(t.st.GhostX[2], c.gx);
        EXPECT_EQ(t.st.GhostY[2], c.gy);
    }
}

TEST(AimSolver, CheckBoxesGateDrawingAndCursor) {
    struct Case {
        bool drawGuides, placeCursor;
    };
    // Both boxes ticked is the worked example above, so only the other three combinations are run.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "draw guides " << c.drawGuides << ", place cursor " << c.placeCursor);
        Table t;
        t.w.options.drawGuides = c.drawGuides;
        t.w.options.placeCursor = c.placeCursor;
        t.SetPocket(1, 72, 95);
        t.Ball(300, 200);
        t.Aim();
        // The aim itself is made either way.
        EXPECT_EQ(t.st.GhostX[1], 329);
        EXPECT_EQ(t.st.BestPocket, 1);
        EXPECT_EQ(t.st.Pocket0X, 329);
        EXPECT_TRUE(t.st.AimShown);
        EXPECT_EQ(t.w.overlay.clears, 1);  // the old aim goes even when nothing new is drawn
        EXPECT_EQ(t.w.overlay.drawings.size(), c.drawGuides ? 9u : 0u);
        EXPECT_EQ(t.w.overlay.shows, c.drawGuides ? 1 : 0);
        EXPECT_EQ(t.w.cursor.moves.size(), c.placeCursor ? 1u : 0u);
    }
}

TEST(AimSolver, CursorCarriesTheAimOffset) {
    Table t;
    t.st.AimPointX = 2;
    t.st.AimPointY = -1;
    t.SetPocket(1, 72, 95);
    t.Ball(300, 200);
    t.Aim();
    EXPECT_EQ(t.w.cursor.moves, (std::vector<Point>{{329 + kLeft + 2, 213 + kTop - 1}}));
}

TEST(AimSolver, CursorSumBeyond16BitsSkipsOnlyThePlacement) {
    // One axis is enough to refuse the move: 329 + 100 + 32767 = 33196 in the first case and 213 +
    // 50 + 32700 = 32963 in the second, both above 32767, while the other axis still fits.
    for (auto [ax, ay] : {std::pair{32767, 0}, std::pair{0, 32700}}) {
        Table t;
        t.st.AimPointX = std::int16_t(ax);
        t.st.AimPointY = std::int16_t(ay);
        t.SetPocket(1, 72, 95);
        t.Ball(300, 200);
        t.Aim();
        EXPECT_TRUE(t.w.cursor.moves.empty());
        EXPECT_EQ(t.st.Pocket0X, 329);
        EXPECT_EQ(t.w.overlay.shows, 1);
    }
}

// A ball centre exactly on a target: that contact point keeps its old value, and the target still
// competes with distance 0.
TEST(AimSolver, ZeroDistanceKeepsThePreviousContactPoint) {
    Table t;
    t.SetPocket(3, 300, 200);
    // Marker values no calculation here would give, so finding them afterwards shows the slot was
    // left alone.
    t.st.GhostX[3] = 77;
    t.st.GhostY[3] = 88;
    t.Ball(300, 200);
    t.Aim();
    EXPECT_EQ(t.st.GhostX[3], 77);
    EXPECT_EQ(t.st.GhostY[3], 88);
    EXPECT_EQ(t.st.BestPocket, 3);
    EXPECT_EQ(t.st.Pocket0X, 77);
    EXPECT_EQ(t.w.cursor.moves, (std::vector<Point>{{77 + kLeft, 88 + kTop}}));
}

TEST(AimSolver, SecondBallAimsAtTheFirstBallsContactPoint) {
    Table t;
    t.SetPocket(1, 72, 95);
    t.Ball(300, 200);
    t.Ball(500, 300);
    // Painting the second ball left the cursor on it, so it must go back to the first before
    // aiming.
    t.PointAt(300, 200);
    t.Aim();
    const std::int16_t ax = t.st.GhostX[1], ay = t.st.GhostY[1];
    ClearAim(t.st, t.w.platform);
    EXPECT_EQ(t.st.PocketX[0], ax);
    EXPECT_EQ(t.st.PocketY[0], ay);

    t.PointAt(500, 300);
    t.Aim();
    EXPECT_EQ(t.st.PrevBallX, 300);
    EXPECT_EQ(t.st.PrevBallY, 200);
    EXPECT_EQ(t.st.BallX, 500);
    EXPECT_EQ(t.st.BallY, 300);
    // B's chained contact point sends B towards A's chosen contact point: it lies on the far side of B.
    const double tx = 500 - ax, ty = 300 - ay, len = std::hypot(tx, ty);
    // With the first contact point at (329, 213) the offsets are 171 and 87 and the length 191.86,
    // giving (529, 315). Neither sum is an exact half, so lround agrees with the solver's
    // half-to-even rounding.
    EXPECT_EQ(t.st.GhostX[0], std::lround(500 + 32 * tx / len));
    EXPECT_EQ(t.st.GhostY[0], std::lround(300 + 32 * ty / len));
    const auto& d = t.w.overlay.drawings;
    ASSERT_EQ(d.size(), 9u);
    EXPECT_EQ(d[7], (fake::Drawing{fake::Drawing::kCircle, float(t.st.GhostX[0]), float(t.st.GhostY[0]), 16, 0, kYellow}));
}

TEST(AimSolver, ClearTwiceIsClearOnce) {
    auto cleared = [](int times) {
        // On the heap because the Table is handed out of the lambda and its `st` must go on
        // referring to its own world.
        auto t = std::make_unique<Table>();
        t->SetPocket(1, 72, 95);
        t->Ball(300, 200);
        t->Aim();
        // Set by hand so that clearing has something to reset.
        t->st.GuideActive = kTrue;
        for (int i = 0; i < times; ++i) ClearAim(t->st, t->w.platform);
        return t;
    };
    auto once = cleared(1), twice = cleared(2);
    for (auto* t : {once.get(), twice.get()}) {
        EXPECT_FALSE(t->st.AimShown);
        EXPECT_FALSE(t->st.GuideActive);
        EXPECT_EQ(t->st.PocketX[0], 329);
        EXPECT_EQ(t->st.PocketY[0], 213);
        EXPECT_TRUE(t->w.overlay.drawings.empty());
        // Clearing leaves the aim's results for the tracker and fine tuning.
        EXPECT_EQ(t->st.BestPocket, 1);
        EXPECT_EQ(t->st.GhostX[1], 329);
        EXPECT_EQ(t->st.BallX, 300);
    }
    // Compares the arrays byte for byte, which catches a second clear that disturbs a slot not
    // checked above.
    EXPECT_EQ(std::memcmp(once->st.PocketX, twice->st.PocketX, sizeof once->st.PocketX), 0);
    EXPECT_EQ(std::memcmp(once->st.GhostX, twice->st.GhostX, sizeof once->st.GhostX), 0);
}

TEST(AimSolver, RefusedAndMissedAimsChangeNothingVisible) {
    struct Case {
        const char* what;
        std::uint8_t kind;
        bool onBall;
        bool cursorRead;
    };
    // A refused table kind returns before the cursor is read or the screen captured. A miss does
    // both once and then stops, so CursorPos is the one field that changes.
    const Case cases[] = {
        {"no table yet", NoTable, true, false},
        {"unknown table", UnknownTable, true, false},
        {"cursor on bare cloth", PoolEnlarged, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.Ball(300, 200);
        if (!c.onBall) t.PointAt(600, 400);
        t.st.TableKind = c.kind;
        // Marker values again: the shown flag and ball 11 stand for an earlier aim, which must
        // survive a refused or missed one.
        t.st.CursorPos = {7, 7};
        t.st.AimShown = kTrue;
        t.st.BallX = 11;
        t.Aim();
        EXPECT_EQ(t.st.CursorPos, c.cursorRead ? t.w.cursor.position : (Point{7, 7}));
        EXPECT_EQ(t.w.desktop.captures, c.cursorRead ? 1 : 0);
        EXPECT_EQ(t.w.overlay.clears, 0);
        EXPECT_TRUE(t.w.overlay.drawings.empty());
        EXPECT_TRUE(t.w.cursor.moves.empty());
        EXPECT_TRUE(t.st.AimShown);
        EXPECT_EQ(t.st.BallX, 11);
        // If a miss left this flag set, the guard against nested aims would ignore every later
        // trigger.
        EXPECT_FALSE(t.st.AimRunning);
    }
}

// A trigger handled inside one of the locate's yields must not start a second aim under the first.
TEST(AimSolver, TriggerDuringALocateIsIgnored) {
    Table t;
    t.SetPocket(1, 72, 95);
    t.Ball(300, 200);
    int nested = 0;
    bool inside = false;
    // Runs at each yield inside the locate, standing in for a trigger message handled there. It
    // calls Aim while the outer one is still on the stack.
    t.w.pump.onYield = [&] {
        EXPECT_TRUE(t.st.AimRunning);
        if (inside) return;  // a nested aim that did run must not recurse without end
        inside = true;
        ++nested;
        t.Aim();
        inside = false;
    };
    t.Aim();
    // Proves the hook really ran; otherwise the single-capture checks below would pass without
    // testing anything.
    EXPECT_GT(nested, 0);
    EXPECT_EQ(t.w.desktop.captures, 1);
    EXPECT_EQ(t.w.overlay.clears, 1);
    EXPECT_EQ(t.w.cursor.moves.size(), 1u);
    EXPECT_EQ(t.st.GhostX[1], 329);
    EXPECT_FALSE(t.st.AimRunning);

    // Once it has finished, the next trigger aims again.
    t.w.pump.onYield = nullptr;
    ClearAim(t.st, t.w.platform);
    // Back on the ball, where Ball had left it: the finished aim sent the cursor to the contact
    // point, 32 pixels from the centre.
    t.PointAt(303, 198);
    t.Aim();
    EXPECT_EQ(t.w.desktop.captures, 2);
    EXPECT_TRUE(t.st.AimShown);
}

}  // namespace
}  // namespace qjx
