// The tracking tick: what each game state does to the status line, the tracker timer, the overlay, the
// table kind and the pocket tables.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "fakes.h"
#include "tracking/game_locator.h"
#include "tracking/table_classifier.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

constexpr std::uint32_t kGamePid = 4242;
// A colour that matches none of the probes, used wherever a probe should fail or should not
// matter.
constexpr Colour kSomeOther = 0x123456;
using Six = std::array<std::int16_t, 6>;

// A fake desktop with the game's window at `rect`, ready to tick.
struct Game {
    fake::World w;
    // The window's usual place, 800 by 600. Tests that move the window change the desktop's copy
    // and leave this one, so Probes keeps painting at the usual place.
    Rect rect{160, 120, 960, 720};

    // This makes it `windows[0]`, the index through which tests move or park it.
    Game() { w.desktop.Add(kGamePid, kGameTitle, rect); }

    // Paints the three probe points, given relative to the window's corner. With the default
    // rectangle they fall on the screen at (560, 150), (196, 270) and (170, 135).
    void Probes(Colour kind, Colour pool = kSomeOther, Colour frame = kFrameColour) {
        w.desktop.SetPixel(rect.left + 400, rect.top + 30, kind);
        w.desktop.SetPixel(rect.left + 36, rect.top + 150, pool);
        w.desktop.SetPixel(rect.left + 10, rect.top + 15, frame);
    }
    void Tick() { TrackingTick(w.state, w.platform); }
    // Entries 1 to 3 are the top row from left to right and 4 to 6 the bottom row. Entry 0 is left
    // out, as it serves another purpose.
    Six PocketsX() const { return {w.state.PocketX[1], w.state.PocketX[2], w.state.PocketX[3], w.state.PocketX[4], w.state.PocketX[5], w.state.PocketX[6]}; }
    Six PocketsY() const { return {w.state.PocketY[1], w.state.PocketY[2], w.state.PocketY[3], w.state.PocketY[4], w.state.PocketY[5], w.state.PocketY[6]}; }
};

// Every colour the kind probe can meet, and colours one bit off them.
TEST(TrackingTick, ProbeColoursDecideTheState) {
    // Recognised sets the kind and the pockets. Cloth warns but keeps the tracker and overlay
    // going. Unknown switches the tracker off and clears the overlay.
    enum Outcome { kRecognised, kCloth, kUnknown };
    struct Case {
        Colour kind, pool, frame;
        Outcome outcome;
        std::uint8_t tableKind;
        const wchar_t* status;
    };
    // The kind colour alone settles kinds 1 to 3, but 0x161310 is kind 4 only together with pool
    // colour 0x265A9A and otherwise leads to the cloth warning. The frame colour matters once no
    // kind is recognised: if it is wrong, the game is reported as covered, and not as having an
    // unknown table or the wrong cloth.
    const Case cases[] = {
        {0x1A394E, kSomeOther, kFrameColour, kRecognised, 1, L"状态：斯诺克原始窗口"},
        {0x4F598D, kSomeOther, kFrameColour, kRecognised, 2, L"状态：斯诺克放大窗口"},
        {0x415C94, kSomeOther, kFrameColour, kRecognised, 3, L"状态：8,9球原始窗口"},
        {0x161310, 0x265A9A, kFrameColour, kRecognised, 4, L"状态：8,9球放大窗口"},
        {0x1A394E, kSomeOther, kSomeOther, kRecognised, 1, L"状态：斯诺克原始窗口"},  // the frame is not needed
        {0x161310, kSomeOther, kFrameColour, kCloth, 0, L"状态："},
        {0x161310, 0x265A9B, kFrameColour, kCloth, 0, L"状态："},
        {0x415D92, 0x265A9A, kFrameColour, kCloth, 0, L"状态："},
        {0x425C94, kSomeOther, kFrameColour, kCloth, 0, L"状态："},
        {0x1F1716, kSomeOther, kFrameColour, kCloth, 0, L"状态："},
        {kSomeOther, kSomeOther, kFrameColour, kUnknown, 5, L"状态：未知类型。"},
        {kSomeOther, kSomeOther, 0x7C5B0E, kUnknown, 5, L"状态：游戏窗口被遮住。"},
        {0x1A394F, kSomeOther, kFrameColour, kUnknown, 5, L"状态：未知类型。"},
        {0x4F598C, kSomeOther, kFrameColour, kUnknown, 5, L"状态：未知类型。"},
        {0x415C95, kSomeOther, kFrameColour, kUnknown, 5, L"状态：未知类型。"},
        {0x161311, 0x265A9A, kFrameColour, kUnknown, 5, L"状态：未知类型。"},
        {0x9A394E, kSomeOther, 0x000000, kUnknown, 5, L"状态：游戏窗口被遮住。"},
        {0x000000, kSomeOther, 0xFC5B0F, kUnknown, 5, L"状态：游戏窗口被遮住。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "kind " << c.kind << " pool " << c.pool << " frame " << c.frame);
        Game g;
        g.Probes(c.kind, c.pool, c.frame);
        g.Tick();

        // An upper limit, since a tick need not read the later probes once the first has settled
        // the kind.
        EXPECT_LE(g.w.desktop.pixelReads, 3);
        EXPECT_EQ(g.w.state.TableKind, c.tableKind);
        EXPECT_EQ(g.w.shell.status, c.status);
        EXPECT_EQ(g.w.shell.trackerEnabled, c.outcome != kUnknown);
        EXPECT_EQ(g.w.overlay.placed, c.outcome != kUnknown);
        EXPECT_EQ(g.w.overlay.clears, c.outcome == kUnknown ? 1 : 0);
        EXPECT_EQ(g.w.shell.warnings, c.outcome == kCloth ? 1 : 0);
        EXPECT_EQ(g.w.state.GreenWarningShown != 0, c.outcome == kCloth);
        // The pockets begin as zeros and must remain so, as only a recognised table may write
        // them.
        if (c.outcome != kRecognised) {
            EXPECT_EQ(g.PocketsX(), Six{});
        }
    }
}

// Each pocket is the kind's base position plus the calibration offset, held within 16 bits. For
// 0x1A394E, base x 35 with offset -3 gives 32. For 0x4F598D, 513 + 32700 = 33213 is held at 32767,
// while 44 + 32700 = 32744 still fits.
TEST(TrackingTick, PocketTablesFollowTheKindAndTheCalibration) {
    struct Case {
        Colour kind, pool;
        std::int16_t tableLeft, tableTop;
        Six x, y;
    };
    const Case cases[] = {
        {0x1A394E, 0, 0, 0, {35, 400, 765, 35, 400, 765}, {58, 50, 58, 430, 438, 430}},
        {0x1A394E, 0, -3, 2, {32, 397, 762, 32, 397, 762}, {60, 52, 60, 432, 440, 432}},
        {0x4F598D, 0, 0, 0, {44, 513, 981, 44, 513, 981}, {67, 58, 67, 544, 553, 544}},
        {0x415C94, 0, 10, -20, {66, 410, 753, 66, 410, 753}, {61, 52, 61, 392, 398, 392}},
        {0x161310, 0x265A9A, 0, 0, {72, 512, 952, 72, 512, 952}, {95, 83, 95, 520, 530, 520}},
        // Offsets fine-tuned far beyond the screen clamp at the 16-bit limits instead of wrapping.
        {0x4F598D, 0, 32700, -32760, {32744, 32767, 32767, 32744, 32767, 32767}, {-32693, -32702, -32693, -32216, -32207, -32216}},
        {0x1A394E, 0, -32768, 32767, {-32733, -32368, -32003, -32733, -32368, -32003}, {32767, 32767, 32767, 32767, 32767, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " offsets " << c.tableLeft << "," << c.tableTop);
        Game g;
        g.w.state.TableLeft = c.tableLeft;
        g.w.state.TableTop = c.tableTop;
        g.w.state.PocketX[0] = 7;  // the chained target is not the tick's
        g.w.state.PocketY[0] = 8;
        g.Probes(c.kind, c.pool);
        g.Tick();
        EXPECT_EQ(g.PocketsX(), c.x);
        EXPECT_EQ(g.PocketsY(), c.y);
        EXPECT_EQ(g.w.state.PocketX[0], 7);
        EXPECT_EQ(g.w.state.PocketY[0], 8);
    }
}

TEST(TrackingTick, LayoutCoversTheGameDownToTheBottomOfTheTablesPicture) {
    struct Case {
        Colour kind, pool;
        std::int16_t tableTop;
        float ballRadius;
        int height;
    };
    const Case cases[] = {
        {0x1A394E, kSomeOther, 0, 0.0f, 462},  // from the first tick, before any aim measured a ball
        {0x1A394E, kSomeOther, 0, 10.2f, 462},
        {0x4F598D, kSomeOther, 0, 13.2f, 587},
        {0x415C94, kSomeOther, 0, 12.6f, 464},
        {0x161310, 0x265A9A, 0, 16.0f, 588},
        {0x1A394E, kSomeOther, 25, 10.2f, 475},  // pockets tuned below the rail: 463 + 10.2 + 2 = 475.2
        {0x1A394E, kSomeOther, 24, 0.5f, 464},   // 462 + 0.5 + 2 = 464.5: the half goes to the even neighbour
        {0x1A394E, kSomeOther, -1000, 10.2f, 462},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ballRadius << " top " << c.tableTop);
        Game g;
        g.w.state.TableTop = c.tableTop;
        g.w.state.BallRadius = c.ballRadius;
        g.Probes(c.kind, c.pool);
        g.Tick();
        EXPECT_EQ(g.w.overlay.placement, (Rect{160, 120, 960, 120 + c.height}));
        EXPECT_EQ(g.w.surfaces.captureWidth, 800);
        EXPECT_EQ(g.w.surfaces.captureHeight, 600);
        EXPECT_EQ(g.w.overlay.shows, 0);  // placing never shows it
    }
}

// The green ring round a pocket the preview pots into has radius R + 2 and a pen a pixel wide: every row of
// it, round every bottom pocket of every table, lies inside the overlay placed by the first tick.
TEST(TrackingTick, TheRingRoundABottomPocketIsNeverCutOff) {
    const Colour kinds[5][2] = {{}, {0x1A394E, kSomeOther}, {0x4F598D, kSomeOther}, {0x415C94, kSomeOther},
                                {0x161310, 0x265A9A}};
    for (int kind = 1; kind <= 4; ++kind) {
        SCOPED_TRACE(kind);
        Game g;
        FillBallRadiusTable(g.w.state);
        g.Probes(kinds[kind][0], kinds[kind][1]);
        g.Tick();
        ASSERT_EQ(g.w.state.TableKind, kind);
        const double ringBottom = g.w.state.BallRadiusTable[kind] + 2.0 + 0.5;
        for (int pocket = 4; pocket <= 6; ++pocket)
            EXPECT_LT(g.w.state.PocketY[pocket] + ringBottom, g.w.overlay.placement.Height()) << pocket;
    }
}

// A tick that sees a known table with a cloth that is not green keeps the kind it had: with none yet, the
// overlay reaches just below the bottom pocket, as there is no picture to reach down to.
TEST(TrackingTick, WithNoKindYetTheOverlayReachesBelowTheBottomPocket) {
    Game g;
    g.w.state.BallRadius = 10.2f;
    g.Probes(0x425C94);
    g.Tick();
    ASSERT_EQ(g.w.state.TableKind, NoTable);
    EXPECT_EQ(g.w.overlay.placement.Height(), 12);  // 0 + 10.2 + 2
}

TEST(TrackingTick, NoGameOrAMinimisedGameStopsTrackingAndKeepsTheTable) {
    struct Case {
        bool present;
        Rect rect;
        const wchar_t* status;
    };
    const Case cases[] = {
        {false, {}, L"状态：游戏未启动"},
        {true, {-32000, -32000, -31840, -31972}, L"状态：游戏处于最小化"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present);
        Game g;
        g.Probes(0x4F598D);
        // A first successful tick fills the kind and the pockets, so that keeping them can be told
        // apart from never having set them.
        g.Tick();
        ASSERT_EQ(g.w.state.TableKind, SnookerEnlarged);
        const Six x = g.PocketsX(), y = g.PocketsY();
        // Starts the overlay record and the read counter afresh, so the checks below see only the
        // second tick.
        g.w.overlay = fake::Overlay{};
        g.w.desktop.pixelReads = 0;

        if (c.present)
            g.w.desktop.windows[0].rect = c.rect;
        else
            g.w.desktop.windows.clear();
        g.Tick();

        EXPECT_EQ(g.w.shell.status, c.status);
        EXPECT_FALSE(g.w.shell.trackerEnabled);
        EXPECT_EQ(g.w.overlay.clears, 1);
        EXPECT_FALSE(g.w.overlay.placed);
        // The state is settled before any probe, because a missing or parked window has no
        // meaningful pixels.
        EXPECT_EQ(g.w.desktop.pixelReads, 0);
        EXPECT_EQ(g.w.state.TableKind, SnookerEnlarged);
        EXPECT_EQ(g.PocketsX(), x);
        EXPECT_EQ(g.PocketsY(), y);
        // A minimised game keeps its process id; only a missing one resets it to 0. The two states
        // differ here as well as in the status text.
        EXPECT_EQ(g.w.state.GameProcessId, c.present ? kGamePid : 0u);
    }
}

TEST(TrackingTick, ARestoredGameIsRecognisedAgain) {
    Game g;
    g.w.desktop.windows[0].rect = {-32000, -32000, -31840, -31972};
    // The colours are painted at the usual place while the window is parked, so they are already
    // there when it comes back.
    g.Probes(0x1A394E);
    g.Tick();
    EXPECT_EQ(g.w.shell.status, L"状态：游戏处于最小化");
    g.w.desktop.windows[0].rect = g.rect;
    g.Tick();
    EXPECT_EQ(g.w.shell.status, L"状态：斯诺克原始窗口");
    EXPECT_TRUE(g.w.shell.trackerEnabled);
}

TEST(TrackingTick, AnUnrecognisedTickLeavesThePocketsOfTheLastTable) {
    Game g;
    g.w.state.TableLeft = -3;
    g.Probes(0x415C94);
    g.Tick();
    const Six x = g.PocketsX(), y = g.PocketsY();

    g.w.state.TableLeft = 50;  // a calibration change is not applied by a tick that recognises nothing
    // Covers both ways of recognising nothing, the unknown table and the wrong cloth. Base x 56
    // with offset -3 gave 53; applying the new offset would move that pocket to 106.
    for (Colour kind : {kSomeOther, Colour{0x1F1716}}) {
        g.Probes(kind);
        g.Tick();
        EXPECT_EQ(g.PocketsX(), x);
        EXPECT_EQ(g.PocketsY(), y);
    }
}

TEST(TrackingTick, TheClothWarningKeepsKindAndStatusAndIsShownOnce) {
    Game g;
    g.Probes(0x1A394E);
    g.Tick();
    g.Probes(0x425C94);
    // A tick that arrives while the modal box is open must not open a second one.
    int nested = 0;
    // Runs while the warning is open and ticks again from inside it. The flag has to be set before
    // the box opens, or the nested tick would find it unset and warn once more.
    g.w.shell.duringWarning = [&] {
        ++nested;
        EXPECT_NE(g.w.state.GreenWarningShown, 0);
        g.Tick();
    };
    g.Tick();
    // By now the box has closed; the flag stays set, so the same cloth does not bring the warning
    // back.
    g.Tick();
    EXPECT_EQ(g.w.shell.warnings, 1);
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(g.w.state.TableKind, SnookerNormal);
    EXPECT_EQ(g.w.shell.status, L"状态：斯诺克原始窗口");
    EXPECT_TRUE(g.w.shell.trackerEnabled);
}

// A covered window may show another program's colour at the probe, so a cloth colour counts only
// with the right frame. The covered ticks also leave the flag at 0, which keeps the single warning
// available for later.
TEST(TrackingTick, NoClothWarningWhileTheGameIsCovered) {
    Game g;
    g.Probes(0x161310, kSomeOther, kSomeOther);
    g.Tick();
    g.Tick();
    EXPECT_EQ(g.w.shell.warnings, 0);
    EXPECT_EQ(g.w.state.GreenWarningShown, 0);
    // Uncovered later, it is warned about then.
    g.Probes(0x161310, kSomeOther, kFrameColour);
    g.Tick();
    EXPECT_EQ(g.w.shell.warnings, 1);
}

TEST(TrackingTick, ProbesAreTakenInTheWindowTheLocatorEndedOn) {
    Game g;
    // The titled window is not the table window; a later window of the process is.
    g.w.desktop.windows[0].rect = {0, 0, 300, 200};
    g.w.desktop.Add(kGamePid, L"", {200, 100, 1224, 868});
    // Painted by hand, as Probes would use the usual rectangle. The point is (600, 130), inside
    // the second window, and the other two probes stay unpainted because this colour needs
    // neither.
    g.w.desktop.SetPixel(200 + 400, 100 + 30, 0x4F598D);
    g.Tick();
    EXPECT_EQ(g.w.state.TableKind, SnookerEnlarged);
    EXPECT_EQ(g.w.overlay.placement.left, 200);
    EXPECT_EQ(g.w.overlay.placement.top, 100);
    // 1224 - 200 = 1024, so the capture too is sized from the second window and not from the
    // titled one.
    EXPECT_EQ(g.w.surfaces.captureWidth, 1024);
}

// The left edge is +32000, not the parked -32000, so the game does not count as minimised and is
// probed. No frame colour is found out there, hence the covered status.
TEST(TrackingTick, AGameWindowOffTheScreenReadsAsCovered) {
    Game g;
    g.w.desktop.windows[0].rect = {32000, 32000, 32800, 32600};
    g.Tick();
    EXPECT_EQ(g.w.state.TableKind, UnknownTable);
    EXPECT_EQ(g.w.shell.status, L"状态：游戏窗口被遮住。");
}

}  // namespace
}  // namespace qjx
