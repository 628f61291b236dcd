// The core over a long session on a simulated clock: thousands of aims, clears and ticks in a row, in
// every trigger mode, with the game window on monitors left of and above the primary one and partly off
// the screen. Every aim must come out exactly as the first aim on a fresh record did, and nothing the core
// holds may grow with the length of the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "aim/aim_solver.h"
#include "aim/aim_tracker.h"
#include "aim/locator_capture.h"
#include "table/templates.h"
#include "committed_templates.h"
#include "fakes.h"
#include "input/hotkeys.h"
#include "input/mouse_trigger.h"
#include "standin/render/table_render.h"
#include "tracking/game_locator.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

using standin::Ball;
using standin::Cloth;
using standin::LayoutOf;
using standin::Scene;


// Eight balls spread over the cloth, well apart from each other and from the cushions.
std::vector<Ball> SpreadBalls(int kind) {
    const standin::TableLayout& t = LayoutOf(kind);
    const int midY = (t.pocketTopY[1] + t.pocketBottomY[1]) / 2;
    std::vector<Ball> balls;
    for (int j = 1; j <= 4; ++j) {
        const int x = t.pocketX[0] + (t.pocketX[2] - t.pocketX[0]) * j / 5;
        balls.push_back({x, midY - 60, std::nullopt});
        balls.push_back({x + 20, midY + 55, std::nullopt});
    }
    return balls;
}

// What an aim decides, in window-relative pixels; the chained target depends on the aim before, so it
// is left out.
struct AimResult {
    std::int32_t ballX = 0, ballY = 0;
    std::int16_t ghostX[kTargets] = {}, ghostY[kTargets] = {};
    std::int16_t best = 0;
    float radius = 0;
    bool operator==(const AimResult& o) const {
        return ballX == o.ballX && ballY == o.ballY && best == o.best && radius == o.radius &&
               std::equal(ghostX + 1, ghostX + kTargets, o.ghostX + 1) &&
               std::equal(ghostY + 1, ghostY + kTargets, o.ghostY + 1);
    }
};

AimResult ResultOf(const AimState& s) {
    AimResult r;
    r.ballX = s.BallX;
    r.ballY = s.BallY;
    std::copy(s.GhostX, s.GhostX + kTargets, r.ghostX);
    std::copy(s.GhostY, s.GhostY + kTargets, r.ghostY);
    r.best = s.BestPocket;
    r.radius = s.BallRadius;
    return r;
}

// A fake desktop showing the stand-in's table at `at`, on a screen that may start left of or above 0.
struct Game {
    fake::World w;
    Scene scene;
    Point at;

    Game(int kind, Point at_, Point origin = {0, 0}, int screenW = 1280, int screenH = 1024) : at(at_) {
        scene = Scene{kind, Cloth::Green, std::nullopt, SpreadBalls(kind)};
        w.desktop.origin = origin;
        w.desktop.screen = Image(screenW, screenH, 0x000000);
        const Image picture = standin::RenderTable(scene);
        w.desktop.Blit(picture, at.x, at.y);
        w.desktop.Add(4242, kGameTitle, Rect{at.x, at.y, at.x + picture.width, at.y + picture.height});
        for (int k = 1; k <= 4; ++k) w.surfaces.templates[k] = LoadTemplate(k);
    }
    Point Screen(const Ball& b) const { return {at.x + b.x, at.y + b.y}; }
    bool OnScreen(const Ball& b, int margin) const {
        const Point p = Screen(b);
        const Point o = w.desktop.origin;
        return p.x - margin >= o.x && p.y - margin >= o.y && p.x + margin < o.x + w.desktop.screen.width &&
               p.y + margin < o.y + w.desktop.screen.height;
    }
};

// The aim a fresh record makes at each ball, with the window at an ordinary place.
std::vector<AimResult> ReferenceAims(int kind) {
    std::vector<AimResult> out;
    for (const Ball& b : SpreadBalls(kind)) {
        Game g(kind, {100, 50});
        g.w.options.trigger = TriggerMode::RightButton;
        TrackingTick(g.w.state, g.w.platform);
        g.w.cursor.position = g.Screen(b);
        ComputeAim(g.w.state, g.w.platform);
        EXPECT_TRUE(g.w.state.BallFound) << "ball at " << b.x << "," << b.y;
        out.push_back(ResultOf(g.w.state));
    }
    return out;
}

// One second of play, ten steps of 100 ms: the timers fire on the simulated clock, and the player points
// at a ball, triggers an aim in the selected mode, lets the tracker follow it, flips the rebound lines
// on and off and clears with a left release.
struct Session {
    Game& g;
    long clockMs = 0;
    long aimsChecked = 0, clears = 0, trackingTicks = 0, trackerTicks = 0;
    std::size_t mostDrawings = 0, largestCapture = 0;

    void Step(const std::function<void()>& action) {
        AimState& s = g.w.state;
        if (clockMs % 2000 == 0) TrackingTick(s, g.w.platform), ++trackingTicks;
        if (clockMs % 500 == 0 && g.w.shell.trackerEnabled) TrackerTick(s, g.w.platform), ++trackerTicks;
        if (action) action();
        mostDrawings = std::max(mostDrawings, g.w.overlay.drawings.size());
        largestCapture = std::max(largestCapture, g.w.surfaces.capture.pixels.capacity());
        clockMs += 100;
    }

    void Second(const Ball& ball, const AimResult& expected, int mode) {
        AimState& s = g.w.state;
        Platform& p = g.w.platform;
        g.w.options.trigger = static_cast<TriggerMode>(mode);
        auto check = [&] {
            ASSERT_TRUE(s.AimShown) << "at " << clockMs << " ms";
            ASSERT_TRUE(ResultOf(s) == expected) << "at " << clockMs << " ms, ball " << ball.x << "," << ball.y;
            const Point placed = g.w.cursor.position;
            EXPECT_EQ(placed, (Point{g.at.x + s.GhostX[s.BestPocket], g.at.y + s.GhostY[s.BestPocket]}));
            ++aimsChecked;
        };
        Step([&] {
            g.w.cursor.position = g.Screen(ball);
            if (mode == 1) OnMouseEvent(s, p, 0, kRightButtonUp), check();
            if (mode == 2) OnHotkey(s, p, 1), check();
        });
        for (int i = 1; i < 5; ++i) Step(nullptr);
        Step([&] {  // 500 ms: the tracker has aimed by itself in the automatic mode
            if (mode == 0) check();
        });
        Step([&] { OnHotkey(s, p, 2); });  // F3: rebound lines on
        Step(nullptr);
        Step([&] { OnHotkey(s, p, 2); });  // and off
        Step([&] {
            OnMouseEvent(s, p, 0, kLeftButtonUp);
            EXPECT_FALSE(s.AimShown);
            ++clears;
            g.w.cursor.position = {g.at.x + 5, g.at.y + 5};  // off the cloth, so nothing aims by itself
        });
    }
};

TEST(SoakCore, ThousandsOfAimsOnASimulatedClockStayExact) {
    constexpr int kSeconds = 3000;  // fifty minutes of play
    for (int kind : {1, 4}) {
        const std::vector<AimResult> expected = ReferenceAims(kind);
        const std::vector<Ball> balls = SpreadBalls(kind);
        Game g(kind, {100, 50});
        Session play{g};
        for (int n = 0; n < kSeconds; ++n) {
            play.Second(balls[n % balls.size()], expected[n % balls.size()], n % 3);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(play.aimsChecked, kSeconds) << "kind " << kind;
        EXPECT_EQ(play.clears, kSeconds);
        EXPECT_EQ(play.trackingTicks, kSeconds / 2);
        EXPECT_GE(play.trackerTicks, 2 * kSeconds - 1);
        // Nothing accumulates: the overlay holds one aim's drawings, the copy one locate's reach.
        EXPECT_LE(play.mostDrawings, 40u);
        const Rect reach = LocateReach(0, 0);
        EXPECT_LE(play.largestCapture, std::size_t(reach.Width()) * reach.Height());
        EXPECT_TRUE(g.w.state.WindowFoundMark.empty());
        EXPECT_FALSE(g.w.state.AimRunning);
        // The offsets were never tuned, so the pockets are the table's own.
        EXPECT_EQ(g.w.state.TableLeft, 0);
        EXPECT_EQ(g.w.state.PocketX[1], LayoutOf(kind).pocketX[0]);
    }
}

// Where the game window lies: on a monitor left of or above the primary one (negative screen
// coordinates), or hanging off the screen's right and bottom or left edge.
struct Placement {
    const char* name;
    Point origin;  // the virtual screen's top-left corner
    int screenW, screenH;
    Point at;
    int blindKind;  // the kind whose probes fall off the screen here, or 0
};

TEST(SoakCore, AimsAreExactWhereverTheWindowLies) {
    const Placement placements[] = {
        {"monitor to the left", {-1280, 0}, 2560, 1024, {-1100, 120}, 0},
        {"monitor above", {0, -1024}, 1280, 2048, {60, -900}, 0},
        {"left and above, across the seam", {-1280, -1024}, 2560, 2048, {-400, -300}, 0},
        {"off the right and bottom", {0, 0}, 1280, 1024, {700, 600}, 0},
        // The enlarged pool table is confirmed by a pixel 36 from the left edge: off the screen here.
        {"off the left edge", {0, 0}, 1280, 1024, {-200, 100}, 4},
    };
    for (int kind = 1; kind <= 4; ++kind) {
        const std::vector<AimResult> expected = ReferenceAims(kind);
        const std::vector<Ball> balls = SpreadBalls(kind);
        for (const Placement& pl : placements) {
            SCOPED_TRACE(std::string(pl.name) + ", kind " + std::to_string(kind));
            Game g(kind, pl.at, pl.origin, pl.screenW, pl.screenH);
            g.w.options.trigger = TriggerMode::RightButton;
            TrackingTick(g.w.state, g.w.platform);
            if (pl.blindKind == kind) {
                EXPECT_EQ(g.w.state.TableKind, NoTable);
                EXPECT_EQ(g.w.shell.status, L"状态：");
                g.w.cursor.position = g.Screen(balls[0]);
                OnMouseEvent(g.w.state, g.w.platform, 0, kRightButtonUp);
                EXPECT_FALSE(g.w.state.AimShown);
                continue;
            }
            ASSERT_EQ(g.w.state.TableKind, kind);
            EXPECT_EQ(g.w.overlay.placement.left, pl.at.x);
            EXPECT_EQ(g.w.overlay.placement.top, pl.at.y);
            int aimed = 0;
            for (std::size_t i = 0; i < balls.size(); ++i) {
                if (!g.OnScreen(balls[i], 60)) continue;
                for (int round = 0; round < 50; ++round) {
                    g.w.cursor.position = g.Screen(balls[i]);
                    OnMouseEvent(g.w.state, g.w.platform, 0, kRightButtonUp);
                    ASSERT_TRUE(g.w.state.BallFound) << "ball " << i;
                    ASSERT_TRUE(ResultOf(g.w.state) == expected[i]) << "ball " << i << " round " << round;
                    const AimState& s = g.w.state;
                    EXPECT_EQ(g.w.cursor.position,
                              (Point{pl.at.x + s.GhostX[s.BestPocket], pl.at.y + s.GhostY[s.BestPocket]}));
                    OnMouseEvent(g.w.state, g.w.platform, 0, kLeftButtonUp);
                    ++aimed;
                }
            }
            EXPECT_GT(aimed, 0);
        }
    }
}

// A ball on the part of the window that hangs off the screen reads as black, never as a ball: the aim
// fails cleanly and the next aim at a visible ball is exact.
TEST(SoakCore, BallOffTheScreenIsNotFoundAndTheNextAimIsExact) {
    const int kind = 1;
    const std::vector<AimResult> expected = ReferenceAims(kind);
    const std::vector<Ball> balls = SpreadBalls(kind);
    Game g(kind, {700, 600});
    g.w.options.trigger = TriggerMode::RightButton;
    TrackingTick(g.w.state, g.w.platform);
    ASSERT_EQ(g.w.state.TableKind, kind);
    for (std::size_t i = 0; i < balls.size(); ++i) {
        if (g.OnScreen(balls[i], 0)) continue;
        g.w.cursor.position = g.Screen(balls[i]);
        OnMouseEvent(g.w.state, g.w.platform, 0, kRightButtonUp);
        EXPECT_FALSE(g.w.state.AimShown) << "ball " << i;
        g.w.cursor.position = g.Screen(balls[0]);
        OnMouseEvent(g.w.state, g.w.platform, 0, kRightButtonUp);
        ASSERT_TRUE(ResultOf(g.w.state) == expected[0]);
        OnMouseEvent(g.w.state, g.w.platform, 0, kLeftButtonUp);
    }
}

}  // namespace
}  // namespace qjx
