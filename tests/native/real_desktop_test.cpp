// Issue 10, the decisions in the core against fakes: screen copies that never hold the overlay's pixels
// (whether the system leaves the overlay out or not, drawn now or just cleared), the notice line and its
// reasons (keys held elsewhere, no mouse hook, a game with higher rights, a refused cursor move), and a
// game window the system reports minimised wherever it is parked.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "aim/ball_locator.h"
#include "core/notices.h"
#include "fakes.h"
#include "input/mouse_trigger.h"
#include "platform/overlay_free_screen.h"
#include "platform/screen_record.h"
#include "scenes.h"
#include "tracking/game_locator.h"
#include "tracking/table_classifier.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

constexpr Colour kRed = 0x0000FF;
constexpr Colour kCyan = 0xFFFF00;

// ---- the overlay on a fake screen ------------------------------------------------------------------------

// A screen as Wine shows it: copies include the overlay's drawn pixels while it is shown; once a drawn pixel
// leaves the overlay (hidden or cleared) the screen keeps showing it for `lag` waits, until the window
// beneath has repainted. `leftOut` is a system that keeps the overlay out of copies. What the copies are
// told of the overlay is the real screen record's, kept of an overlay image laid over the screen's top-left
// corner, on a clock that stands still.
class OverlayOnScreen final : public ScreenCapture, public OverlayPixels {
public:
    static constexpr int kWidth = 800, kHeight = 600;
    explicit OverlayOnScreen(fake::Desktop& desktop) : desktop_(desktop) {
        record_.Resize(kWidth, kHeight, kNow);
        record_.Moved(Point{0, 0}, true, kNow);
    }

    using Pixels = std::map<std::pair<int, int>, Colour>;
    Pixels drawn;       // screen coordinates
    bool shown = true;
    bool leftOut = false;
    int lag = 0;        // waits before what has left the overlay leaves the screen
    int giveUpAfter = 20;

    int copies = 0, withdrawals = 0, restores = 0, waits = 0;

    // Drawn and painted at once.
    void Draw(int x, int y, Colour c) {
        drawn[{x, y}] = c;
        // The image holds DIB pixels: red and blue change places.
        image_[std::size_t(y) * kWidth + x] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        const Rect one{x, y, x + 1, y + 1};
        record_.Painted(one, Rows(), one, kNow);
    }
    void ClearDrawn() {
        for (const auto& [p, c] : drawn) Leave(p, c);
        drawn.clear();
        std::fill(image_.begin(), image_.end(), kOverlayKeyPixel);
        record_.Painted(Rect{0, 0, kWidth, kHeight}, Rows(), Rect{}, kNow);
    }

    // ScreenCapture: the screen as a copy sees it.
    bool Capture(const Rect& r, Image& into) override {
        ++copies;
        desktop_.Capture(r, into);
        auto put = [&](const Pixels& pixels) {
            for (const auto& [p, c] : pixels)
                if (p.first >= r.left && p.first < r.right && p.second >= r.top && p.second < r.bottom)
                    into.At(p.first - r.left, p.second - r.top) = c;
        };
        put(stale_);
        if (shown && !leftOut) put(drawn);
        return true;
    }

    // OverlayPixels
    bool LeftOutOfCopies() const override { return leftOut; }
    Presence PresenceIn(const Rect& r) override { return record_.PresenceIn(r, kNow); }
    bool MayHoldOverlayPixels(const Rect& r, const Image& copy) override { return record_.MayHold(r, copy); }
    void Withdraw() override {
        ++withdrawals;
        record_.MarkWithdrawal();
        shown = false;
        record_.Moved(Point{0, 0}, false, kNow);
        for (const auto& [p, c] : drawn) Leave(p, c);
    }
    void Restore() override {
        ++restores;
        shown = true;
        record_.Moved(Point{0, 0}, true, kNow);
        record_.Restored(true);
        for (const auto& [p, c] : drawn) stale_.erase(p);
    }
    bool AwaitScreen(const Rect&, int attempt) override {
        ++waits;
        if (attempt > giveUpAfter) return false;
        if (left_ > 0 && --left_ == 0) stale_.clear();
        return true;
    }
    void ConfirmClean(const Rect& r) override { record_.ConfirmClean(r); }

private:
    static constexpr std::uint64_t kNow = 10'000;
    ImageRows Rows() const { return ImageRows{image_.data(), kWidth, kHeight}; }
    // What the screen goes on showing for a while.
    void Leave(std::pair<int, int> p, Colour c) {
        if (lag > 0) {
            stale_[p] = c;
            left_ = lag;
        }
    }

    fake::Desktop& desktop_;
    std::vector<std::uint32_t> image_ = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight, kOverlayKeyPixel);
    ScreenRecord record_;
    Pixels stale_;
    int left_ = 0;
};

struct Shielded : ::testing::Test {
    fake::World w;
    OverlayOnScreen overlay{w.desktop};
    OverlayFreeScreen screen{overlay, w.desktop, &overlay};

    void SetUp() override {
        w.desktop.screen = Image(400, 300, 0x228B22);  // bare cloth everywhere
        // A red circle's worth of pixels and a cyan line ending at (200, 150).
        for (int d = -13; d <= 13; ++d) {
            overlay.Draw(200 + d, 137, kRed);
            overlay.Draw(200 + d, 163, kRed);
            overlay.Draw(187, 150 + d, kRed);
            overlay.Draw(213, 150 + d, kRed);
        }
        for (int d = 0; d < 60; ++d) overlay.Draw(140 + d, 150, kCyan);
    }
    static bool Bare(const Image& copy) {
        for (Colour c : copy.pixels)
            if (c != 0x228B22) return false;
        return true;
    }
};

TEST_F(Shielded, APlainCopySeesTheDrawingsButTheShieldedOneDoesNot) {
    Image plain, shielded;
    overlay.Capture({180, 130, 220, 170}, plain);
    EXPECT_FALSE(Bare(plain)) << "this fake screen is one whose copies include the overlay";
    ASSERT_TRUE(screen.Capture({180, 130, 220, 170}, shielded));
    EXPECT_TRUE(Bare(shielded));
    EXPECT_EQ(overlay.withdrawals, 1);
    EXPECT_EQ(overlay.restores, 1);
    EXPECT_TRUE(overlay.shown) << "the overlay comes back as it was";
    EXPECT_EQ(screen.counts().withdrawn, 1);
}

TEST_F(Shielded, ACopyThatMeetsNoDrawnPixelIsAPlainCopy) {
    Image copy;
    ASSERT_TRUE(screen.Capture({300, 200, 340, 240}, copy));  // far from the drawings
    EXPECT_TRUE(Bare(copy));
    ASSERT_TRUE(screen.Capture({150, 155, 180, 200}, copy));  // inside their bounding box, meeting none
    EXPECT_TRUE(Bare(copy));
    EXPECT_EQ(overlay.withdrawals, 0);
    EXPECT_EQ(overlay.waits, 0);
    EXPECT_EQ(overlay.copies, 2);
    EXPECT_EQ(screen.counts().plain, 2);
}

TEST_F(Shielded, TheCopyIsTakenAgainUntilTheScreenHasCaughtUp) {
    overlay.lag = 3;  // the window beneath repaints only after three waits
    Image copy;
    ASSERT_TRUE(screen.Capture({180, 130, 220, 170}, copy));
    EXPECT_TRUE(Bare(copy));
    EXPECT_EQ(screen.counts().retaken, 2);
    EXPECT_EQ(screen.counts().gaveUp, 0);
    EXPECT_TRUE(overlay.shown);
}

TEST_F(Shielded, PixelsJustClearedAreWaitedForWithoutTakingTheOverlayAway) {
    overlay.lag = 2;
    overlay.ClearDrawn();  // the aim cleared; the screen still shows it for a moment
    Image copy;
    ASSERT_TRUE(screen.Capture({180, 130, 220, 170}, copy));
    EXPECT_TRUE(Bare(copy));
    EXPECT_EQ(overlay.withdrawals, 0);
    EXPECT_EQ(screen.counts().checked, 1);
    // Once a copy showed them gone, a later copy there is plain again.
    ASSERT_TRUE(screen.Capture({180, 130, 220, 170}, copy));
    EXPECT_EQ(screen.counts().plain, 1);
}

TEST_F(Shielded, AScreenThatNeverCatchesUpEndsTheWaitingAndTheOverlayComesBack) {
    overlay.lag = 1000;
    overlay.giveUpAfter = 5;
    Image copy;
    ASSERT_TRUE(screen.Capture({180, 130, 220, 170}, copy));
    EXPECT_EQ(screen.counts().gaveUp, 1);
    EXPECT_TRUE(overlay.shown);
}

TEST_F(Shielded, WhereTheSystemLeavesTheOverlayOutACopyIsPlain) {
    overlay.leftOut = true;
    Image copy;
    ASSERT_TRUE(screen.Capture({180, 130, 220, 170}, copy));
    EXPECT_TRUE(Bare(copy));
    EXPECT_EQ(overlay.withdrawals, 0);
    EXPECT_EQ(screen.counts().plain, 1);
}

TEST_F(Shielded, AProbePixelUnderADrawingReadsWhatLiesBeneath) {
    OverlayFreeDesktop desktop(w.desktop, screen);
    // The fake desktop's own pixel read does not see the fake overlay, so the probe goes through the
    // composite screen here: a desktop whose ScreenPixel is the copy's.
    struct CompositePixels final : fake::Desktop {
        OverlayOnScreen* on = nullptr;
        Colour ScreenPixel(int x, int y) override {
            Image one;
            on->Capture({x, y, x + 1, y + 1}, one);
            return one.At(0, 0);
        }
    } pixels;
    pixels.screen = w.desktop.screen;
    pixels.on = &overlay;
    OverlayFreeScreen probeScreen(overlay, pixels, &overlay);
    EXPECT_EQ(pixels.ScreenPixel(213, 150), kRed);
    EXPECT_EQ(probeScreen.ScreenPixel(213, 150), 0x228B22u);
    EXPECT_EQ(probeScreen.ScreenPixel(5, 5), 0x228B22u);
    EXPECT_EQ(probeScreen.counts().withdrawn, 1);
    EXPECT_EQ(probeScreen.counts().plain, 1);
    (void)desktop;
}

// The player's second F2 without moving the mouse: the cursor rests on the end of the cyan line, inside
// the red contact circle. Through a plain copy of a screen that includes the overlay the locator takes the
// drawing for a ball; through the shielded copy it finds bare cloth.
TEST(ShieldedLocate, TheOverlaysOwnContactCircleIsNoBall) {
    fake::World w;
    fake::PutBallOnTableWithPockets(w);  // the ball at screen (400, 250) on a window at (100, 50)
    w.options.trigger = TriggerMode::HotkeyF2;
    OverlayOnScreen overlay(w.desktop);
    const Point contact{430, 265};  // bare cloth, away from the ball
    for (int a = 0; a < 360; ++a) {
        const double t = a * 3.14159265358979 / 180.0;
        overlay.Draw(contact.x + int(std::lround(12.0 * std::cos(t))), contact.y + int(std::lround(12.0 * std::sin(t))), kRed);
    }
    for (int d = 0; d < 80; ++d) overlay.Draw(contact.x + d, contact.y - d / 3, kCyan);
    overlay.Draw(contact.x, contact.y, kCyan);

    Platform plain{w.desktop, overlay, w.pump, w.cursor, w.overlay, w.options, w.shell, w.surfaces};
    LocateBall(w.state, plain, contact);
    EXPECT_TRUE(w.state.BallFound) << "a plain copy on this screen reads the drawing as a ball";

    OverlayFreeScreen screen(overlay, w.desktop, &overlay);
    Platform shielded{w.desktop, screen, w.pump, w.cursor, w.overlay, w.options, w.shell, w.surfaces};
    const Point at = LocateBall(w.state, shielded, contact);
    EXPECT_FALSE(w.state.BallFound);
    EXPECT_EQ(at, contact);
    // And the ball itself is still found through the shield.
    LocateBall(w.state, shielded, Point{402, 253});
    EXPECT_TRUE(w.state.BallFound);
}

// ---- the notice line -----------------------------------------------------------------------------------

TEST(Notices, EmptyUntilAReasonIsSetThenAllReasonsInOneLine) {
    fake::Shell shell;
    Notices notices(shell);
    EXPECT_EQ(notices.Text(), L"");
    notices.Set(NoticeReason::CursorRefused, kCursorRefusedText, kCursorRefusedAdvice);
    EXPECT_EQ(shell.notice, std::wstring(L"提示：") + kCursorRefusedText);
    EXPECT_EQ(shell.noticeTooltip, kCursorRefusedAdvice);
    notices.Set(NoticeReason::HotkeysTaken, HotkeysTakenText({0x71}), kHotkeysTakenAdvice);
    // In the order of the reasons, one prefix, joined by "；"; the advice one a line.
    EXPECT_EQ(shell.notice, std::wstring(L"提示：F2 被其他程序占用；") + kCursorRefusedText);
    EXPECT_EQ(shell.noticeTooltip, std::wstring(kHotkeysTakenAdvice) + L"\r\n" + kCursorRefusedAdvice);
    const int changes = shell.noticeChanges;
    notices.Set(NoticeReason::HotkeysTaken, HotkeysTakenText({0x71}), kHotkeysTakenAdvice);
    EXPECT_EQ(shell.noticeChanges, changes) << "the same text again changes nothing";
    notices.Clear(NoticeReason::HotkeysTaken);
    notices.Clear(NoticeReason::CursorRefused);
    EXPECT_EQ(shell.notice, L"");
    EXPECT_EQ(shell.noticeTooltip, L"");
    EXPECT_FALSE(notices.Has(NoticeReason::CursorRefused));
}

TEST(Notices, EveryKeyHeldElsewhereIsListed) {
    EXPECT_EQ(HotkeysTakenText({0x71}), L"F2 被其他程序占用");
    EXPECT_EQ(HotkeysTakenText({0x78, 0x71, 0x74}), L"F2、F5、F9 被其他程序占用");
    EXPECT_EQ(HotkeysTakenText({}), L"");
}

TEST(Notices, StartUpTellsTheKeysTakenAndAHookNotInstalled) {
    fake::Shell shell;
    Notices notices(shell);
    TellStartup(notices, 0x1234, {});
    EXPECT_EQ(shell.notice, L"");
    TellStartup(notices, 0x1234, {0x71});
    EXPECT_EQ(shell.notice, L"提示：F2 被其他程序占用");
    TellStartup(notices, 0, {0x71, 0x72});
    EXPECT_EQ(shell.notice, std::wstring(L"提示：F2、F3 被其他程序占用；") + kHookMissingText);
    EXPECT_TRUE(notices.Has(NoticeReason::HookMissing));
}

// A later registration (the keys taken back when the game comes to the front) replaces what the start-up
// found and leaves the hook's reason as it was.
TEST(Notices, ALaterRegistrationTellsTheKeysTakenThenAndNothingElse) {
    fake::Shell shell;
    Notices notices(shell);
    TellStartup(notices, 0, {0x71});
    TellHotkeysTaken(notices, {0x75});
    EXPECT_EQ(shell.notice, std::wstring(L"提示：F6 被其他程序占用；") + kHookMissingText);
    TellHotkeysTaken(notices, {});
    EXPECT_EQ(shell.notice, std::wstring(L"提示：") + kHookMissingText);
    EXPECT_FALSE(notices.Has(NoticeReason::HotkeysTaken));
    EXPECT_EQ(shell.noticeTooltip, kHookMissingAdvice);
}

TEST(Notices, AGameWithHigherRights) {
    using Reach = Desktop::ProcessReach;
    constexpr std::uint32_t kMedium = 0x2000, kHigh = 0x3000, kSystem = 0x4000;
    EXPECT_FALSE(GameHasHigherRights(Reach{true, true, kMedium}, kMedium));
    EXPECT_TRUE(GameHasHigherRights(Reach{true, true, kHigh}, kMedium));
    EXPECT_FALSE(GameHasHigherRights(Reach{true, true, kHigh}, kHigh)) << "QJX run as administrator too";
    EXPECT_FALSE(GameHasHigherRights(Reach{true, true, kMedium}, kSystem));
    EXPECT_TRUE(GameHasHigherRights(Reach{false, false, std::nullopt}, kMedium)) << "cannot be opened for query";
    EXPECT_TRUE(GameHasHigherRights(Reach{true, false, std::nullopt}, kMedium)) << "its token cannot be opened";
    EXPECT_FALSE(GameHasHigherRights(Reach{true, true, std::nullopt}, kMedium)) << "a level the system does not tell";
    EXPECT_FALSE(GameHasHigherRights(Reach{true, true, kHigh}, std::nullopt));
}

TEST(Notices, TheTrackingTickTellsAGameRunAsAdministratorAndForgetsItWhenTheGameGoes) {
    fake::World w;
    Notices notices(w.shell);
    w.platform.notices = &notices;
    w.desktop.Add(4242, kGameTitle, Rect{100, 50, 900, 650});
    TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.shell.notice, L"");

    // The game restarted as administrator: a new process.
    w.desktop.windows.clear();
    w.desktop.Add(4343, kGameTitle, Rect{100, 50, 900, 650});
    w.desktop.reach[4343] = Desktop::ProcessReach{true, true, 0x3000};
    TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.shell.notice, L"提示：游戏以管理员身份运行，请以管理员身份运行 QJX");
    EXPECT_EQ(w.shell.noticeTooltip, kGameElevatedAdvice);

    w.desktop.windows.clear();
    TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.shell.notice, L"");
}

// Opening the game's process is looked up once per process, not on every two-second tick.
TEST(Notices, TheGamesRightsAreLookedUpOncePerGameProcess) {
    fake::World w;
    Notices notices(w.shell);
    w.platform.notices = &notices;
    w.desktop.Add(4242, kGameTitle, Rect{100, 50, 900, 650});
    w.desktop.reach[4242] = Desktop::ProcessReach{true, true, 0x3000};
    for (int i = 0; i < 5; ++i) TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.desktop.reachQueries, 1);
    EXPECT_EQ(w.shell.notice, L"提示：游戏以管理员身份运行，请以管理员身份运行 QJX") << "and the notice stays";

    // Gone, then back as a new process: looked up again, once.
    w.desktop.windows.clear();
    for (int i = 0; i < 3; ++i) TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.shell.notice, L"");
    w.desktop.Add(4343, kGameTitle, Rect{100, 50, 900, 650});
    for (int i = 0; i < 3; ++i) TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.desktop.reachQueries, 2);
    EXPECT_EQ(w.shell.notice, L"");
}

TEST(Notices, ACursorMoveIsRefusedWhenTheSystemSaysSoOrTheCursorIsElsewhere) {
    const Rect screen{0, 0, 1280, 1024};
    EXPECT_FALSE(CursorMoveRefused(true, {300, 200}, {300, 200}, screen));
    EXPECT_TRUE(CursorMoveRefused(false, {300, 200}, {300, 200}, screen)) << "SetCursorPos failed";
    EXPECT_TRUE(CursorMoveRefused(true, {300, 200}, {10, 10}, screen)) << "not where it was put";
    // A point off the screen lands on its edge: that is where the system keeps the cursor, no refusal.
    EXPECT_FALSE(CursorMoveRefused(true, {1500, -20}, {1279, 0}, screen));
    EXPECT_TRUE(CursorMoveRefused(true, {1500, -20}, {600, 400}, screen));
    // A cursor clipped to a window (a game may clip it) stays inside it.
    EXPECT_FALSE(CursorMoveRefused(true, {50, 50}, {100, 100}, Rect{100, 100, 900, 700}));
}

// ---- small platform fixes ------------------------------------------------------------------------------

TEST(Minimised, AWindowTheSystemReportsMinimisedIsMinimisedWhereverItIsParked) {
    fake::World w;
    fake::Window& game = w.desktop.Add(4242, kGameTitle, Rect{3000, 3000, 3160, 3024});  // Wine's parking spot
    EXPECT_TRUE(GameNotMinimized(w.desktop));
    game.minimised = true;
    EXPECT_FALSE(GameNotMinimized(w.desktop));
    w.shell.trackerEnabled = true;
    TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.shell.status, L"状态：游戏处于最小化");
    EXPECT_FALSE(w.shell.trackerEnabled);
}

// Windows 8.1 and Windows 10 before 1607 read only <dpiAware>; later systems <dpiAwareness>. Both ask for
// per-monitor awareness, so QJX reads the screen and moves the cursor in physical pixels everywhere.
TEST(Manifest, DeclaresPerMonitorAwarenessBothWays) {
    // The build writes QJX.manifest from this, with the version filled in.
    std::ifstream in(std::string(QJX_SOURCE_DIR) + "/src/app/QJX.manifest.in");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
    EXPECT_NE(text.find(">PerMonitorV2,PerMonitor</dpiAwareness>"), std::string::npos);
}

TEST(MouseHookNotes, OnlyButtonReleasesAreNotedForTheMessageLoop) {
    EXPECT_TRUE(MouseEventWanted(0, kLeftButtonUp));
    EXPECT_TRUE(MouseEventWanted(0, kRightButtonUp));
    EXPECT_FALSE(MouseEventWanted(0, 0x0200));  // a move
    EXPECT_FALSE(MouseEventWanted(0, 0x0201));  // a left press
    EXPECT_FALSE(MouseEventWanted(0, 0x0204));  // a right press
    EXPECT_FALSE(MouseEventWanted(0, 0x020A));  // the wheel
    EXPECT_FALSE(MouseEventWanted(-1, kLeftButtonUp));
}

}  // namespace
}  // namespace qjx
