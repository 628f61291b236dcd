// "按规则选球" on the stand-in's table: the table watched as the preview watches it, with nothing drawn; the
// line shown once the table rests, hidden unticked or without a table, mended by a click; and the pointed
// ball's aim taken at the map's centre, without the size check the chords would apply.
#include <gtest/gtest.h>

#include <cmath>

#include "aim/aim_solver.h"
#include "aim/ball_on_line.h"
#include "aim/live_preview.h"
#include "standin_table.h"

namespace qjx {
namespace {

constexpr char kTable[] = "--kind 4 --ball 512,420 --ball 512,300,0x1C1CC8 --ball 161,148,0x20D0F0";

struct BallOnLineTest : ::testing::Test {
    StandinTable t{kTable};
    LivePreview lp;
    BallOnRecord record;

    void SetUp() override {
        t.w.platform.preview = &lp;
        t.w.platform.ballOn = &record;
        t.w.options.ballOnRules = true;
        t.w.options.trigger = TriggerMode::RightButton;  // no aim of its own while the cursor rests
    }
    // One tracker tick as the application runs it, the cursor at window (x, y).
    void Tick(int x = 300, int y = 250) {
        t.RestOn(x, y);
        PreviewTick(t.w.state, t.w.platform, lp);
        BallOnTick(t.w.state, t.w.platform);
    }
    const std::wstring& Line() const { return t.w.shell.ballOn; }
};

TEST_F(BallOnLineTest, TheTableIsWatchedWithoutThePreviewAndNothingIsDrawn) {
    Tick();
    EXPECT_EQ(Line(), L"") << "not yet seen at rest";
    Tick();
    ASSERT_TRUE(lp.atRest);
    // The red ball is the 3, the yellow one the 1: an 8-ball table until QJX is told the group.
    EXPECT_EQ(Line(), L"目标：任意球");
    EXPECT_EQ(t.w.shell.ballOnTooltip, L"尚未看到击球");
    EXPECT_EQ(t.w.overlay.previewSets, 0) << "no preview layer while the preview is unticked";
    EXPECT_EQ(RestingMap(t.w.state, t.w.platform), nullptr) << "the whole-table aim takes its own copy, as before";
    ASSERT_NE(WatchedMap(t.w.state, t.w.platform), nullptr);

    // A shot: the cue ball played, the red gone.
    t.Show("--kind 4 --ball 420,330 --ball 161,148,0x20D0F0");
    for (int i = 0; i < 4 && !(lp.movements == 1 && lp.atRest); ++i) Tick();
    ASSERT_TRUE(lp.atRest);
    EXPECT_EQ(t.w.shell.ballOnTooltip, L"上一杆：进彩球") << "the 3 potted";
    EXPECT_EQ(record.table.size(), 2u);
    BallOnClicked(t.w.state, t.w.platform);
    EXPECT_EQ(Line(), L"目标：全色") << "the 1 is left";
    BallOnClicked(t.w.state, t.w.platform);
    BallOnClicked(t.w.state, t.w.platform);
    EXPECT_EQ(Line(), L"目标：1号球") << "9-ball";
}

TEST_F(BallOnLineTest, HiddenUntickedOrWithoutATableAndMendedByAClick) {
    Tick();
    Tick();
    ASSERT_EQ(Line(), L"目标：任意球");
    BallOnClicked(t.w.state, t.w.platform);
    EXPECT_EQ(Line(), L"目标：全色");
    BallOnClicked(t.w.state, t.w.platform);
    EXPECT_EQ(Line(), L"目标：花色");

    t.w.state.TableKind = NoTable;
    BallOnAfterTracking(t.w.state, t.w.platform, false);
    EXPECT_EQ(Line(), L"");
    BallOnClicked(t.w.state, t.w.platform);
    EXPECT_EQ(Line(), L"") << "no click reaches a hidden line";

    TrackingTick(t.w.state, t.w.platform);
    Tick();
    EXPECT_EQ(Line(), L"目标：花色") << "the group said outlives a moment without the table";

    t.w.options.ballOnRules = false;
    Tick();
    EXPECT_EQ(Line(), L"");
    EXPECT_FALSE(lp.atRest) << "nothing watched: neither box is ticked";
    const int captures = t.w.desktop.captures;
    Tick();
    EXPECT_EQ(t.w.desktop.captures, captures);

    // Ticked again, on a table changed meanwhile: a fresh start, no shot and no group from before.
    t.Show("--kind 4 --ball 420,330 --ball 161,148,0x20D0F0");
    t.w.options.ballOnRules = true;
    Tick();
    Tick();
    EXPECT_EQ(Line(), L"目标：任意球");
    EXPECT_EQ(t.w.shell.ballOnTooltip, L"尚未看到击球");
}

// Half the cloth, half the red: an edge blended into the cloth by coverage.
Colour Blend(Colour cloth) {
    auto half = [&](int shift) { return ((((cloth >> shift) & 0xFF) + ((0x1C1CC8 >> shift) & 0xFF)) / 2) << shift; };
    return half(0) | half(8) | half(16);
}

// The red ball with an edge blended into the cloth two pixels wide, as a sprite's: the chords measure it
// too large, so their size check refuses it in the automatic mode; the map still finds it.
struct BlendedEdgeTest : BallOnLineTest {
    void SetUp() override {
        BallOnLineTest::SetUp();
        t.w.options.trigger = TriggerMode::Automatic;
        const Image& bare = t.w.surfaces.templates[4];
        const int cx = 512, cy = 300, reach = 18;
        Image patch(2 * reach + 1, 2 * reach + 1, 0);
        for (int y = -reach; y <= reach; ++y)
            for (int x = -reach; x <= reach; ++x) {
                const double d = std::hypot(double(x), double(y));
                const Colour cloth = bare.At(cx + x, cy + y);
                patch.At(x + reach, y + reach) = d <= 16.0 ? 0x1C1CC8 : d <= 17.8 ? Blend(cloth) : cloth;
            }
        t.w.desktop.Blit(patch, StandinTable::kAt.x + cx - reach, StandinTable::kAt.y + cy - reach);
    }
    void AimAt(int x, int y) {
        t.w.cursor.position = {StandinTable::kAt.x + x, StandinTable::kAt.y + y};
        ComputeAim(t.w.state, t.w.platform);
    }
};

TEST_F(BlendedEdgeTest, UntickedTheSizeCheckRefusesIt) {
    t.w.options.ballOnRules = false;
    AimAt(514, 302);
    EXPECT_EQ(t.w.state.AimShown, kFalse);
    t.w.options.trigger = TriggerMode::RightButton;  // no size check there
    AimAt(514, 302);
    EXPECT_EQ(t.w.state.AimShown, kTrue) << "the chords found it; only their size check refused it";
}

TEST_F(BlendedEdgeTest, WithOnlyTheRulesTheMapsCentreIsAimedAtBeforeAndAfterTheTableRests) {
    AimAt(514, 302);  // nothing watched yet: one copy mapped now
    ASSERT_EQ(t.w.state.AimShown, kTrue);
    EXPECT_EQ(t.w.state.BallX, 512);
    EXPECT_EQ(t.w.state.BallY, 300);
    EXPECT_EQ(t.w.state.BestPocket, 2) << "the nearest pocket, as without the option";
    EXPECT_EQ(t.table.tableCopies, 0) << "no whole-table advice";
    ClearAim(t.w.state, t.w.platform);

    t.w.options.trigger = TriggerMode::RightButton;
    Tick();
    Tick();
    ASSERT_TRUE(lp.atRest);
    const int captures = t.w.desktop.captures;
    AimAt(510, 298);
    ASSERT_EQ(t.w.state.AimShown, kTrue);
    EXPECT_EQ(t.w.state.BallX, 512);
    EXPECT_EQ(t.w.state.BallY, 300);
    EXPECT_EQ(t.w.desktop.captures, captures + 2)
        << "the resting map: no copy of the table, only the object ball's and the cue ball's discs to see it holds";
}

}  // namespace
}  // namespace qjx
