#include <gtest/gtest.h>

#include "input/win32/mouse_hook.h"  // first: it tames windows.h for the headers below

#include <vector>

#include "fakes.h"
#include "win32_pump.h"

namespace qjx::win32 {
namespace {

using qjx::test::PumpFor;

// A low-level hook is called on the thread that installed it while that thread handles messages,
// so without the pumping here neither the hook nor the work it queues would run before the
// caller's checks.
void SendButton(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
    PumpFor(300);
}

struct MouseHook : ::testing::Test {
    fake::World world;
    AppContext ctx{world.state, world.platform};
    // Also runs after a test that has already removed the hook, so a second removal must be
    // harmless.
    void TearDown() override { RemoveMouseHook(world.state); }
};

TEST_F(MouseHook, InstallsAndStoresTheWholeHandle) {
    InstallMouseHook(ctx);
    EXPECT_NE(world.state.MouseHookHandle, 0u);
    RemoveMouseHook(world.state);
    EXPECT_EQ(world.state.MouseHookHandle, 0u);
}

TEST_F(MouseHook, ReleasesSentAsRealInputReachTheCore) {
    world.state.TableKind = PoolNormal;  // a right release in the right-button mode starts an aim,
    world.cursor.position = {123, 45};   // which first reads the cursor
    world.options.trigger = TriggerMode::RightButton;
    world.state.AimShown = kTrue;
    world.state.Pocket0X = 77;
    InstallMouseHook(ctx);

    // The left click has to come first: it clears AimShown, and the right release starts an aim
    // only once that is false.
    SendButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(world.state.AimShown);  // pressing does nothing
    SendButton(MOUSEEVENTF_LEFTUP);
    EXPECT_FALSE(world.state.AimShown);
    // The clear also carries Pocket0X over into PocketX[0], here 77.
    EXPECT_EQ(world.state.PocketX[0], 77);

    SendButton(MOUSEEVENTF_RIGHTDOWN);
    EXPECT_EQ(world.state.CursorPos, Point{});
    SendButton(MOUSEEVENTF_RIGHTUP);
    EXPECT_EQ(world.state.CursorPos, (Point{123, 45}));
}

TEST_F(MouseHook, AfterRemovalClicksChangeNothing) {
    InstallMouseHook(ctx);
    RemoveMouseHook(world.state);
    world.state.AimShown = kTrue;
    SendButton(MOUSEEVENTF_LEFTDOWN);
    SendButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(world.state.AimShown);
}

TEST_F(MouseHook, InstallingAgainKeepsOneHook) {
    InstallMouseHook(ctx);
    // Windows may hand out the same handle value again; unhooking it would then remove the live
    // hook, hence the comparison below.
    const auto first = world.state.MouseHookHandle;
    InstallMouseHook(ctx);
    EXPECT_NE(world.state.MouseHookHandle, 0u);
    // The first hook is gone: unhooking it again fails.
    if (world.state.MouseHookHandle != first) {
        EXPECT_FALSE(UnhookWindowsHookEx(reinterpret_cast<HHOOK>(first)));
    }
    world.state.AimShown = kTrue;
    world.state.Pocket0X = 3;
    SendButton(MOUSEEVENTF_LEFTDOWN);
    SendButton(MOUSEEVENTF_LEFTUP);
    EXPECT_FALSE(world.state.AimShown);
}

TEST_F(MouseHook, ProcedureCalledDirectlyPassesNegativeCodesOnUntouched) {
    InstallMouseHook(ctx);
    world.state.AimShown = kTrue;
    MSLLHOOKSTRUCT event{};
    MouseHookProc(-1, WM_LBUTTONUP, reinterpret_cast<LPARAM>(&event));
    // Without this pump the next check would pass even if a clear had been wrongly queued.
    PumpFor(50);
    EXPECT_TRUE(world.state.AimShown);
    MouseHookProc(HC_ACTION, WM_LBUTTONUP, reinterpret_cast<LPARAM>(&event));
    EXPECT_TRUE(world.state.AimShown) << "the hook only notes the release and returns";
    PumpFor(50);
    EXPECT_FALSE(world.state.AimShown) << "the clear ran from the message loop";
}

TEST_F(MouseHook, ClearsAndAimsRunFromTheMessageLoopInTheOrderOfTheEvents) {
    world.state.TableKind = PoolNormal;
    world.cursor.position = {123, 45};
    world.options.trigger = TriggerMode::RightButton;
    world.state.AimShown = kTrue;
    InstallMouseHook(ctx);
    MSLLHOOKSTRUCT event{};
    // A left release (clear) and then a right release (an aim, since the clear came first).
    MouseHookProc(HC_ACTION, WM_LBUTTONUP, reinterpret_cast<LPARAM>(&event));
    MouseHookProc(HC_ACTION, WM_RBUTTONUP, reinterpret_cast<LPARAM>(&event));
    // Still the default point: both releases are queued, and neither has been acted on yet.
    EXPECT_EQ(world.state.CursorPos, Point{});
    PumpFor(50);
    EXPECT_FALSE(world.state.AimShown);
    EXPECT_EQ(world.state.CursorPos, (Point{123, 45})) << "the aim began: it read the cursor";
}

// Cursor moves noted by the hook reach the handler from the message loop, merged: far fewer runs than
// moves, never two runs within the interval (less the tick count's own resolution, 16 ms on Windows),
// always the latest position, and the last move of a burst always arrives. After a pause (the runs stop
// asking for more) the next burst is noted and run again.
TEST_F(MouseHook, CursorMovesRunMergedAndTheLastOfABurstAlwaysArrives) {
    struct Run {
        ULONGLONG at;
        POINT where;
    };
    static std::vector<Run> runs;
    runs.clear();
    OnCursorMoves([](AppContext&, POINT where) { runs.push_back({GetTickCount64(), where}); });
    InstallMouseHook(ctx);
    WatchCursorMoves(true);
    MSLLHOOKSTRUCT event{};
    constexpr int kMovesPerRound = 20;  // more than one run can take: a round's moves merge
    int moves = 0;
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst);
        const std::size_t before = runs.size();
        const ULONGLONG start = GetTickCount64();
        int rounds = 0;
        while (GetTickCount64() - start < 250) {
            for (int i = 0; i < kMovesPerRound; ++i) {
                event.pt = POINT{++moves, burst};
                MouseHookProc(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&event));
            }
            ++rounds;
            PumpFor(5);
        }
        EXPECT_TRUE(qjx::test::WaitFor([&] { return runs.size() > before && runs.back().where.x == moves; }))
            << "the last move of the burst";
        ASSERT_GT(runs.size(), before);
        EXPECT_EQ(runs[before].where.y, burst) << "the burst's own moves, noted again after the pause";
        EXPECT_LE(runs.size() - before, std::size_t(rounds) + 1);
        PumpFor(150);  // longer than the interval: the runs stop
    }
    WatchCursorMoves(false);
    OnCursorMoves(nullptr);
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_GT(runs[i].where.x, runs[i - 1].where.x) << "a later run has a later position";
        EXPECT_GE(runs[i].at - runs[i - 1].at, ULONGLONG(kCursorMoveMilliseconds - 16)) << i;
    }
    EXPECT_LT(runs.size(), std::size_t(moves / kMovesPerRound));
}

// QJX's own cursor moves (SetCursorPos, which the hook never sees on Windows) are followed as the hook's
// are: from the message loop, with the position QJX put the cursor at; not while nothing follows them.
TEST_F(MouseHook, QjxsOwnCursorMovesAreFollowedWithoutAHookEvent) {
    static std::vector<POINT> runs;
    runs.clear();
    OnCursorMoves([](AppContext&, POINT where) { runs.push_back(where); });
    InstallMouseHook(ctx);
    NoteCursorMove(POINT{7, 8});
    PumpFor(100);
    EXPECT_TRUE(runs.empty()) << "not watched";

    WatchCursorMoves(true);
    NoteCursorMove(POINT{11, 12});
    EXPECT_TRUE(runs.empty()) << "noted, run from the message loop";
    EXPECT_TRUE(qjx::test::WaitFor([&] { return !runs.empty(); }));
    NoteCursorMove(POINT{13, 14});
    EXPECT_TRUE(qjx::test::WaitFor([&] { return runs.size() == 2; }));
    WatchCursorMoves(false);
    OnCursorMoves(nullptr);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].x, 11);
    EXPECT_EQ(runs[0].y, 12);
    EXPECT_EQ(runs[1].x, 13);
    EXPECT_EQ(runs[1].y, 14);
}

}  // namespace
}  // namespace qjx::win32
