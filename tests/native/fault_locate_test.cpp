// What the game can do while an aim is running: in each yield of the locate, in turn, the game window
// is closed, minimised, moved, restarted as a new process or joined by a second game window, with or
// without a tracking tick and a button release handled in the same yield. The aim must end cleanly,
// and once the next tracking tick has seen the change the next aim must be exact again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "aim/aim_solver.h"
#include "table/templates.h"
#include "committed_templates.h"
#include "fakes.h"
#include "input/mouse_trigger.h"
#include "standin/render/table_render.h"
#include "tracking/game_locator.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

using standin::Ball;
using standin::Scene;

constexpr Point kAt{100, 50};
constexpr Ball kBall{300, 200, std::nullopt};
// Off the ball's centre, so every chord scan walks a few steps and the locate yields many times.
constexpr Point kOffCentre{-7, 4};


// The stand-in's window of `kind` with the one ball, drawn once per kind.
const Image& Picture(int kind) {
    static Image cache[5];
    if (!cache[kind].width) cache[kind] = standin::RenderTable(Scene{kind, standin::Cloth::Green, std::nullopt, {kBall}});
    return cache[kind];
}

enum class Fault { Closed, Minimised, Moved, Restarted, SecondWindow, KindChanged };

const char* Name(Fault f) {
    switch (f) {
        case Fault::Closed: return "closed";
        case Fault::Minimised: return "minimised";
        case Fault::Moved: return "moved";
        case Fault::Restarted: return "restarted as a new process";
        case Fault::SecondWindow: return "a second game window";
        case Fault::KindChanged: return "restarted with the other table";
    }
    return "?";
}

// In the same yield, after the fault: what else the message loop handles.
enum class Also { Nothing, TrackingTick, LeftRelease, RightRelease, TickAndRelease };

struct Game {
    fake::World w;
    int kind;
    Point at = kAt;
    Image picture;

    explicit Game(int kind_) : kind(kind_) {
        picture = Picture(kind);
        w.desktop.Blit(picture, at.x, at.y);
        w.desktop.Add(4242, kGameTitle, Rect{at.x, at.y, at.x + picture.width, at.y + picture.height});
        for (int k = 1; k <= 4; ++k) w.surfaces.templates[k] = LoadTemplate(k);
        w.options.trigger = TriggerMode::RightButton;
    }
    void Blank() { std::fill(w.desktop.screen.pixels.begin(), w.desktop.screen.pixels.end(), 0x000000); }
    void ShowAt(Point p) {
        Blank();
        at = p;
        w.desktop.Blit(picture, at.x, at.y);
    }
    Point BallOnScreen() const { return {at.x + kBall.x, at.y + kBall.y}; }

    void Apply(Fault f) {
        auto& wins = w.desktop.windows;
        switch (f) {
            case Fault::Closed:
                wins.clear();
                Blank();
                break;
            case Fault::Minimised:
                // Parked where the window system keeps minimised windows; nothing of it on the screen.
                wins[0].rect = Rect{kMinimisedLeft, kMinimisedLeft, kMinimisedLeft + 160, kMinimisedLeft + 27};
                Blank();
                break;
            case Fault::Moved: {
                const Point to{at.x + 37, at.y + 23};
                ShowAt(to);
                wins[0].rect = Rect{to.x, to.y, to.x + picture.width, to.y + picture.height};
                break;
            }
            case Fault::Restarted: {
                const Rect r = wins[0].rect;
                wins.clear();
                w.desktop.Add(5151, kGameTitle, r);
                break;
            }
            case Fault::SecondWindow: {
                // Another copy of the game, further right: the first window found keeps being the game.
                w.desktop.Add(6161, kGameTitle, Rect{900, 400, 900 + picture.width, 400 + picture.height});
                w.desktop.Blit(picture, 900, 400);
                w.desktop.Blit(picture, at.x, at.y);
                break;
            }
            case Fault::KindChanged: {
                kind = kind == 1 ? 4 : 1;
                picture = Picture(kind);
                ShowAt(at);
                wins.clear();
                w.desktop.Add(7171, kGameTitle, Rect{at.x, at.y, at.x + picture.width, at.y + picture.height});
                break;
            }
        }
    }
};

// The aim a fresh record makes at the ball of `kind`, window-relative.
struct Expected {
    std::int32_t ballX, ballY;
    std::int16_t ghostX[kTargets], ghostY[kTargets];
};
Expected ReferenceAim(int kind) {
    static std::optional<Expected> cache[5];
    if (cache[kind]) return *cache[kind];
    Game g(kind);
    TrackingTick(g.w.state, g.w.platform);
    g.w.cursor.position = g.BallOnScreen();
    ComputeAim(g.w.state, g.w.platform);
    EXPECT_TRUE(g.w.state.AimShown);
    Expected e{g.w.state.BallX, g.w.state.BallY, {}, {}};
    std::copy(g.w.state.GhostX, g.w.state.GhostX + kTargets, e.ghostX);
    std::copy(g.w.state.GhostY, g.w.state.GhostY + kTargets, e.ghostY);
    cache[kind] = e;
    return e;
}

int YieldsOfOneAim(int kind) {
    Game g(kind);
    TrackingTick(g.w.state, g.w.platform);
    const Point b = g.BallOnScreen();
    g.w.cursor.position = {b.x + kOffCentre.x, b.y + kOffCentre.y};
    ComputeAim(g.w.state, g.w.platform);
    EXPECT_TRUE(g.w.state.AimShown);
    return g.w.pump.yields;
}

TEST(FaultDuringLocate, EveryYieldEveryFaultEndsCleanlyAndTheNextAimIsExact) {
    const Fault faults[] = {Fault::Closed,    Fault::Minimised,    Fault::Moved,
                            Fault::Restarted, Fault::SecondWindow, Fault::KindChanged};
    const Also alsos[] = {Also::Nothing, Also::TrackingTick, Also::LeftRelease, Also::RightRelease,
                          Also::TickAndRelease};
    long cases = 0;
    for (int kind : {1, 2, 3, 4}) {
        const int yields = YieldsOfOneAim(kind);
        ASSERT_GE(yields, 3) << "the locate must yield for this test to mean anything";
        for (Fault fault : faults)
            for (Also also : alsos)
                for (int at = 1; at <= yields; ++at) {
                    SCOPED_TRACE(std::string(Name(fault)) + " in yield " + std::to_string(at) + ", kind " +
                                 std::to_string(kind) + ", also " + std::to_string(int(also)));
                    Game g(kind);
                    AimState& s = g.w.state;
                    Platform& p = g.w.platform;
                    TrackingTick(s, p);
                    ASSERT_EQ(s.TableKind, kind);
                    int seen = 0;
                    g.w.pump.onYield = [&] {
                        if (++seen != at) return;
                        g.Apply(fault);
                        if (also == Also::TrackingTick || also == Also::TickAndRelease) TrackingTick(s, p);
                        if (also == Also::LeftRelease || also == Also::TickAndRelease)
                            OnMouseEvent(s, p, 0, kLeftButtonUp);
                        if (also == Also::RightRelease) OnMouseEvent(s, p, 0, kRightButtonUp);  // ignored
                    };
                    const Point b = g.BallOnScreen();
                    g.w.cursor.position = {b.x + kOffCentre.x, b.y + kOffCentre.y};
                    OnMouseEvent(s, p, 0, kRightButtonUp);
                    ASSERT_GE(seen, at);  // the fault happened (the rest of the locate may take another course)
                    EXPECT_FALSE(s.AimRunning);
                    // A cursor placement, if any, went to the window as the aim saw it.
                    for (const Point& m : g.w.cursor.moves) {
                        EXPECT_GT(m.x, -32768);
                        EXPECT_LT(m.x, 32768);
                    }
                    g.w.pump.onYield = nullptr;
                    OnMouseEvent(s, p, 0, kLeftButtonUp);
                    EXPECT_FALSE(s.AimShown);

                    // The next tracking tick sees the game as it is now.
                    TrackingTick(s, p);
                    if (fault == Fault::Closed) {
                        EXPECT_EQ(g.w.shell.status, L"状态：游戏未启动");
                        EXPECT_FALSE(g.w.shell.trackerEnabled);
                        ++cases;
                        continue;
                    }
                    if (fault == Fault::Minimised) {
                        EXPECT_EQ(g.w.shell.status, L"状态：游戏处于最小化");
                        EXPECT_FALSE(g.w.shell.trackerEnabled);
                        ++cases;
                        continue;
                    }
                    ASSERT_EQ(s.TableKind, g.kind);
                    EXPECT_EQ(s.GameLeft, g.at.x);
                    EXPECT_EQ(s.GameTop, g.at.y);
                    const Expected e = ReferenceAim(g.kind);
                    g.w.cursor.position = g.BallOnScreen();
                    OnMouseEvent(s, p, 0, kRightButtonUp);
                    ASSERT_TRUE(s.AimShown);
                    EXPECT_EQ(s.BallX, e.ballX);
                    EXPECT_EQ(s.BallY, e.ballY);
                    for (int i = 1; i < kTargets; ++i) {
                        EXPECT_EQ(s.GhostX[i], e.ghostX[i]) << "pocket " << i;
                        EXPECT_EQ(s.GhostY[i], e.ghostY[i]) << "pocket " << i;
                    }
                    ++cases;
                }
    }
    std::printf("faults tried: %ld\n", cases);
}

// The warning box's nested loop: the tracking tick keeps firing inside it while the game changes. The box
// is shown once per run however often the non-green cloth is seen again.
TEST(FaultDuringWarning, TicksInsideTheBoxNeverShowASecondBox) {
    Game g(2);
    g.picture = standin::RenderTable(Scene{2, standin::Cloth::NonGreen, std::nullopt, {kBall}});
    g.ShowAt(kAt);
    AimState& s = g.w.state;
    Platform& p = g.w.platform;
    int nested = 0;
    g.w.shell.duringWarning = [&] {
        for (int i = 0; i < 50; ++i) {
            TrackingTick(s, p);
            if (i == 10) g.Apply(Fault::Moved);
            if (i == 20) g.Apply(Fault::Restarted);
            if (i == 30) g.w.shell.SetMainVisible(false);  // F9 while the box is up
            ++nested;
        }
    };
    TrackingTick(s, p);
    EXPECT_EQ(nested, 50);
    for (int i = 0; i < 20; ++i) TrackingTick(s, p);
    EXPECT_EQ(g.w.shell.warnings, 1);
}

}  // namespace
}  // namespace qjx
