// A game window stretched by display scaling: the scale found from the window's size, the probes read at
// the physical pixels covering them, the pocket geometry, radii, bands and scan limits stretched, the
// contact point worked in physical pixels, and a locate on the stand-in's stretched picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "aim/aim_solver.h"
#include "aim/aim_tracker.h"
#include "aim/ball_locator.h"
#include "aim/locator_capture.h"
#include "aim/locator_radius.h"
#include "table/templates.h"
#include "core/display_scale.h"
#include "fakes.h"
#include "input/hotkeys.h"
#include "standin/render/table_render.h"
#include "tracking/game_locator.h"
#include "tracking/table_classifier.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

using Six = std::array<std::int16_t, 6>;

TEST(DisplayScale, FoundFromTheWindowSize) {
    struct Case {
        int width, height, percent;
    };
    const Case cases[] = {
        // Both of the game's windows at the usual scales.
        {800, 600, 100}, {1000, 750, 125}, {1200, 900, 150}, {1400, 1050, 175}, {1600, 1200, 200}, {2000, 1500, 250},
        {1024, 768, 100}, {1280, 960, 125}, {1536, 1152, 150}, {1792, 1344, 175}, {2048, 1536, 200},
        {2560, 1920, 250}, {3200, 2400, 400}, {4096, 3072, 400},
        // Custom whole percentages: 110 % of 1024 x 768 is 1126.4 x 844.8.
        {880, 660, 110}, {1126, 845, 110}, {1127, 844, 110},
        // A pixel of rounding either way on either side.
        {999, 750, 125}, {1001, 750, 125}, {1000, 749, 125}, {1001, 751, 125}, {1199, 901, 150}, {1537, 1151, 150},
        {801, 600, 100}, {1023, 769, 100},
        // Two pixels off is no stretched game window.
        {1002, 750, 100}, {1200, 902, 100}, {1538, 1152, 100},
        // Ratios that disagree: each side is a stretch, but not the same one.
        {1000, 900, 100}, {1200, 750, 100}, {1600, 900, 100}, {1024, 600, 100}, {800, 768, 100},
        // Nothing like the game, or beyond 400 %.
        {0, 0, 100}, {640, 480, 100}, {806, 629, 100}, {-1000, -750, 100}, {3600, 2700, 100}, {700, 525, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DetectScalePercent(c.width, c.height), c.percent) << c.width << " x " << c.height;
        EXPECT_EQ(IsScaledGameWindowSize(c.width, c.height), c.percent != 100) << c.width << " x " << c.height;
    }
}

TEST(DisplayScale, ProbesAndPositionsAreThePhysicalPixelCoveringTheLogicalCentre) {
    struct Case {
        int logical, percent;
        std::int64_t physical;
    };
    const Case cases[] = {
        {400, 100, 400}, {30, 100, 30}, {0, 100, 0}, {-5, 100, -5},
        {400, 125, 500},  // 400.5 * 1.25 = 500.625
        {30, 125, 38},    // 38.125
        {10, 125, 13},    // 13.125
        {15, 125, 19},    // 19.375
        {36, 125, 45},    // 45.625
        {150, 125, 188},  // 188.125
        {400, 150, 600},  // 600.75
        {30, 150, 45},    // 45.75
        {15, 150, 23},    // 23.25
        {150, 150, 225},  // 225.75
        {400, 175, 700},  // 700.875
        {30, 175, 53},    // 53.375
        {36, 200, 73}, {150, 200, 301}, {0, 250, 1}, {400, 250, 1001},
        {-1, 150, -1},  // -0.75 floors to -1
        {-3, 125, -4},  // -3.125
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToPhysical(c.logical, c.percent), c.physical) << c.logical << " at " << c.percent << "%";
}

// The stand-in's window stretched like the system does, on a fake screen large enough to hold it.
struct StretchedGame {
    fake::World w;
    Rect rect;

    StretchedGame(const standin::Scene& scene, int percent, Point at = {30, 20}) {
        const Image picture = standin::RenderStretched(scene, percent);
        w.desktop.screen = Image(at.x + picture.width + 40, at.y + picture.height + 40, 0x000000);
        w.desktop.Blit(picture, at.x, at.y);
        rect = Rect{at.x, at.y, at.x + picture.width, at.y + picture.height};
        w.desktop.Add(4242, kGameTitle, rect);
        w.options.trigger = TriggerMode::Automatic;
    }
    void Tick() { TrackingTick(w.state, w.platform); }
    Six PocketsX() const { return {w.state.PocketX[1], w.state.PocketX[2], w.state.PocketX[3], w.state.PocketX[4], w.state.PocketX[5], w.state.PocketX[6]}; }
    Six PocketsY() const { return {w.state.PocketY[1], w.state.PocketY[2], w.state.PocketY[3], w.state.PocketY[4], w.state.PocketY[5], w.state.PocketY[6]}; }
};

TEST(DisplayScale, TheTickRecognisesEveryTableOnAStretchedWindow) {
    const wchar_t* status[5] = {L"", L"状态：斯诺克原始窗口", L"状态：斯诺克放大窗口", L"状态：8,9球原始窗口",
                                L"状态：8,9球放大窗口"};
    for (const int percent : {125, 150, 175, 200, 250}) {
        for (int kind = 1; kind <= 4; ++kind) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << percent << "%");
            StretchedGame g(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {}}, percent);
            g.Tick();
            EXPECT_EQ(g.w.state.GameScalePercent, percent);
            EXPECT_EQ(g.w.state.TableKind, kind);
            EXPECT_EQ(g.w.shell.status, status[kind]);
            EXPECT_TRUE(g.w.shell.trackerEnabled);
            EXPECT_EQ(g.w.desktop.pixelReads, 0) << "a stretched window's probes are copied as 3 x 3 blocks";
            EXPECT_LE(g.w.desktop.captures, 3);
            const standin::TableLayout& t = standin::LayoutOf(kind);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(g.w.state.PocketX[1 + i], ToPhysical(t.pocketX[i], percent));
                EXPECT_EQ(g.w.state.PocketY[1 + i], ToPhysical(t.pocketTopY[i], percent));
                EXPECT_EQ(g.w.state.PocketY[4 + i], ToPhysical(t.pocketBottomY[i], percent));
            }
            EXPECT_EQ(g.w.overlay.placement, (Rect{g.rect.left, g.rect.top, g.rect.right, g.rect.top + OverlayHeight(g.w.state)}));
        }
    }
}

// Colours on a fake screen at given physical points of a 1200 x 900 window (800 x 600 at 150 %).
struct ProbeScreen {
    fake::World w;
    static constexpr Rect kRect{50, 40, 1250, 940};
    ProbeScreen() {
        w.desktop.screen = Image(1300, 1000, 0x000000);
        w.desktop.Add(4242, kGameTitle, kRect);
    }
    void At(int x, int y, Colour c) { w.desktop.SetPixel(kRect.left + x, kRect.top + y, c); }
};

// The probes (400, 30), (36, 150) and (10, 15) at 150 % cover physical (600, 45), (54, 225) and (15, 23).
TEST(DisplayScale, AProbeMatchesOnItsPixelOrOneOfItsEightNeighbours) {
    struct Case {
        const char* name;
        int dx, dy;  // where the colours lie, from the probes' physical pixels
        bool recognised;
    };
    const Case cases[] = {
        {"on the pixel", 0, 0, true},   {"left", -1, 0, true},  {"right", 1, 0, true},
        {"above", 0, -1, true},         {"below", 0, 1, true},  {"top-left", -1, -1, true},
        {"bottom-right", 1, 1, true},   {"two right", 2, 0, false}, {"two below", 0, 2, false},
        {"two up, one left", -1, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeScreen s;
        s.At(600 + c.dx, 45 + c.dy, 0x161310);  // the enlarged pool table's kind colour ...
        s.At(54 + c.dx, 225 + c.dy, 0x265A9A);  // ... and its confirmation
        s.At(15 + c.dx, 23 + c.dy, kFrameColour);
        TrackingTick(s.w.state, s.w.platform);
        EXPECT_EQ(s.w.state.GameScalePercent, 150);
        EXPECT_EQ(s.w.state.TableKind, c.recognised ? PoolEnlarged : UnknownTable);
        EXPECT_EQ(s.w.shell.status, c.recognised ? L"状态：8,9球放大窗口" : L"状态：游戏窗口被遮住。");
    }
}

TEST(DisplayScale, AKnownColourOnTheProbePixelWinsOverItsNeighbours) {
    ProbeScreen s;
    s.At(600, 45, 0x1A394E);  // snooker on the pixel itself
    s.At(599, 44, 0x415C94);  // 8/9-ball on a neighbour read earlier in the block
    TrackingTick(s.w.state, s.w.platform);
    EXPECT_EQ(s.w.state.TableKind, SnookerNormal);

    ProbeScreen blended;
    blended.At(600, 45, 0x1A394F);  // a blend on the pixel, the colour on its neighbour
    blended.At(601, 46, 0x1A394E);
    blended.At(15, 23, 0x7C5B0E);
    TrackingTick(blended.w.state, blended.w.platform);
    EXPECT_EQ(blended.w.state.TableKind, SnookerNormal);
}

TEST(DisplayScale, UnstretchedProbesStayExact) {
    // At 100 % a neighbour does not count, and each probe is one pixel read.
    fake::World w;
    w.desktop.Add(4242, kGameTitle, Rect{160, 120, 960, 720});
    w.desktop.SetPixel(160 + 401, 120 + 30, 0x1A394E);
    w.desktop.SetPixel(160 + 10, 120 + 15, kFrameColour);
    TrackingTick(w.state, w.platform);
    EXPECT_EQ(w.state.GameScalePercent, 100);
    EXPECT_EQ(w.state.TableKind, UnknownTable);
    EXPECT_EQ(w.shell.status, L"状态：未知类型。");
    EXPECT_EQ(w.desktop.captures, 0);
    EXPECT_EQ(w.desktop.pixelReads, 2);
}

TEST(DisplayScale, AStretchedWindowIsMeasuredAmongTheProcessWindows) {
    // A stretched table window names neither 800 nor 1024; its size tells it, so a later window of the
    // process does not overwrite its rectangle.
    fake::World w;
    w.desktop.Add(7, L"helper", Rect{5, 5, 325, 245});
    w.desktop.Add(7, kGameTitle, Rect{30, 20, 1230, 920});
    w.desktop.Add(7, L"another", Rect{2, 3, 402, 303});
    MeasureGameWindows(w.state, w.desktop, 7);
    EXPECT_EQ(w.state.GameLeft, 30);
    EXPECT_EQ(w.state.GameWidth, 1200);
    EXPECT_EQ(w.state.GameHeight, 900);
}

TEST(DisplayScale, PocketsFineTuningAndOverlayAreStretched) {
    fake::World w;
    w.state.GameScalePercent = 150;
    FillPockets(w.state, PoolNormal);
    const Six x{84, 600, 1115, 84, 600, 1115}, top{122, 108, 122, 618, 627, 618};
    EXPECT_EQ((Six{w.state.PocketX[1], w.state.PocketX[2], w.state.PocketX[3], w.state.PocketX[4], w.state.PocketX[5], w.state.PocketX[6]}), x);
    EXPECT_EQ((Six{w.state.PocketY[1], w.state.PocketY[2], w.state.PocketY[3], w.state.PocketY[4], w.state.PocketY[5], w.state.PocketY[6]}), top);

    // One press of F8 and two of F7 in fine-tune mode 1: the logical offsets move by 5 and 10, the
    // pockets by 5 * 1.5 and 10 * 1.5 physical pixels, each point landing on the pixel covering it.
    w.state.AimShown = kTrue;
    w.options.fineTune = FineTuneMode::Pockets;
    OnHotkey(w.state, w.platform, 7);
    OnHotkey(w.state, w.platform, 6);
    OnHotkey(w.state, w.platform, 6);
    EXPECT_EQ(w.state.TableLeft, 5);
    EXPECT_EQ(w.state.TableTop, 10);
    FillPockets(w.state, PoolNormal);
    EXPECT_EQ(w.state.PocketX[1], 92);   // floor(61.5 * 1.5) = floor(92.25), 8 pixels from 84
    EXPECT_EQ(w.state.PocketY[5], 642);  // floor(428.5 * 1.5) = floor(642.75), 15 pixels from 627

    // Fine-tune mode 2 moves the cursor one physical pixel a press.
    w.options.fineTune = FineTuneMode::AimPoint;
    w.state.GhostX[w.state.BestPocket] = 400;
    w.state.GhostY[w.state.BestPocket] = 300;
    OnHotkey(w.state, w.platform, 7);
    EXPECT_EQ(w.cursor.position, (Point{401, 300}));

    // The overlay reaches the bottom of the stretched table's picture, ceil(464 * 1.5); pockets tuned below
    // it take it 2 * s below the ball at the bottom-middle pocket: floor(458.5 * 1.5) + 18.9 + 3.
    w.state.TableKind = PoolNormal;
    w.state.GameWidth = 1200;
    w.state.GameHeight = 900;
    w.state.TableLeft = w.state.TableTop = 0;
    FillPockets(w.state, PoolNormal);
    w.state.BallRadius = ScaledBallRadius(w.state, PoolNormal);
    EXPECT_EQ(OverlayHeight(w.state), 696);
    w.state.TableTop = 40;
    FillPockets(w.state, PoolNormal);
    EXPECT_EQ(OverlayHeight(w.state), 709);
}

TEST(DisplayScale, RadiiBandsAndScanLimitsAreStretched) {
    AimState s;
    FillBallRadiusTable(s);
    struct Case {
        int percent;
        std::uint8_t kind;
        float radius;
        int start;  // the chord scans' start distance, floor(s * R)
    };
    const Case cases[] = {
        {100, 1, 10.2f, 10}, {100, 3, 12.6f, 12}, {125, 1, 12.75f, 12}, {125, 4, 20.0f, 20},
        {150, 1, 15.3f, 15}, {150, 2, 19.8f, 19}, {150, 3, 18.9f, 18}, {150, 4, 24.0f, 24},
        {200, 2, 26.4f, 26}, {250, 3, 31.5f, 31},
    };
    for (const Case& c : cases) {
        s.GameScalePercent = std::int16_t(c.percent);
        const float r = ScaledBallRadius(s, c.kind);
        EXPECT_NEAR(r, c.radius, 2e-6f) << int(c.kind) << " at " << c.percent;
        EXPECT_EQ(int(std::floor(r)), c.start) << int(c.kind) << " at " << c.percent;
    }
    s.GameScalePercent = 100;
    for (std::uint8_t kind = 1; kind <= 4; ++kind) EXPECT_EQ(ScaledBallRadius(s, kind), s.BallRadiusTable[kind]);

    // Kind 1's band 10..11 becomes 15..16.5 at 150 % and 12.5..13.75 at 125 %; kind 4's 15..17 becomes
    // 30..34 at 200 %; each top a physical pixel higher for the blended edge.
    struct Band {
        std::uint8_t kind;
        int percent;
        float r;
        bool inside;
    };
    const Band bands[] = {
        {1, 150, 15.0f, true},  {1, 150, 14.9f, false}, {1, 150, 17.5f, true}, {1, 150, 17.6f, false},
        {1, 125, 12.5f, true},  {1, 125, 12.4f, false}, {1, 125, 14.75f, true}, {1, 125, 14.8f, false},
        {4, 200, 30.0f, true},  {4, 200, 29.9f, false}, {4, 200, 35.0f, true}, {4, 200, 35.1f, false},
        {1, 100, 10.0f, true},  {1, 100, 11.0000038f, false},
    };
    for (const Band& b : bands)
        EXPECT_EQ(InSizeBand(b.kind, b.r, b.percent), b.inside) << int(b.kind) << " " << b.r << " at " << b.percent;

    EXPECT_EQ(MaxScanDistance(100), 50);
    EXPECT_EQ(MaxScanDistance(125), 62);
    EXPECT_EQ(MaxScanDistance(150), 75);
    EXPECT_EQ(MaxScanDistance(200), 100);
    EXPECT_EQ(LocateReach(500, 300), LocateReach(500, 300, 50));
    EXPECT_EQ(LocateReach(500, 300, 75), (Rect{425, 225, 500 + 37 + 75 + 1, 376}));
}

// Pictures of stretched windows keyed by kind and size, as the learner or a saved capture gives them.
class FakeScaledTables : public ScaledTables {
public:
    std::map<std::tuple<int, int, int>, std::shared_ptr<const Image>> pictures;
    int learned = 0;
    int finds = 0;
    std::shared_ptr<const Image> Find(int kind, int width, int height) override {
        ++finds;
        const auto it = pictures.find({kind, width, height});
        return it == pictures.end() ? nullptr : it->second;
    }
    int LearnedPercent(int, int, int) override { return learned; }
};

// A flat 8/9-ball table at 150 % (1200 x 900) with one physical disc of radius 19 at (450, 300).
TEST(DisplayScale, TheContactPointIsWorkedInPhysicalPixelsWithTheRadiusStretched) {
    fake::World w;
    FakeScaledTables tables;
    w.surfaces.scaledTables = &tables;
    AimState& s = w.state;
    s.GameLeft = 100;
    s.GameTop = 50;
    s.GameWidth = 1200;
    s.GameHeight = 900;
    s.GameScalePercent = 150;
    s.TableKind = PoolNormal;
    FillPockets(s, PoolNormal);
    const Image bare(1200, 696, 0x228B22);
    tables.pictures[{PoolNormal, 1200, 900}] = std::make_shared<const Image>(bare);
    w.surfaces.captureWidth = 1200;
    w.surfaces.captureHeight = 900;
    w.desktop.Blit(bare, 100, 50);
    for (int dy = -19; dy <= 19; ++dy)
        for (int dx = -19; dx <= 19; ++dx)
            if (dx * dx + dy * dy <= 19 * 19) w.desktop.SetPixel(550 + dx, 350 + dy, 0xF0F0F0);
    w.options.trigger = TriggerMode::RightButton;
    w.cursor.position = {553, 346};

    ComputeAim(s, w.platform);
    ASSERT_TRUE(s.BallFound);
    EXPECT_EQ(s.BallX, 450);
    EXPECT_EQ(s.BallY, 300);
    EXPECT_EQ(s.BallRadius, float(double(12.6f) * 1.5));  // 18.9
    // Pocket 1 lies at (84, 122): d = sqrt(366^2 + 178^2) = 406.989; the contact point is
    // 450 + 37.8 * 366 / 406.989 = 483.993 and 300 + 37.8 * 178 / 406.989 = 316.532, so (484, 317).
    EXPECT_EQ(s.GhostX[1], 484);
    EXPECT_EQ(s.GhostY[1], 317);
    // The nearest pocket is the top middle one at (600, 108): d = 243.647, contact (426.729, 329.787).
    EXPECT_EQ(s.BestPocket, 2);
    EXPECT_EQ(s.GhostX[2], 427);
    EXPECT_EQ(s.GhostY[2], 330);
    EXPECT_EQ(w.cursor.position, (Point{527, 380}));
    // The circle round the ball is drawn with the stretched radius.
    ASSERT_FALSE(w.overlay.drawings.empty());
    EXPECT_EQ(w.overlay.drawings[0], (fake::Drawing{fake::Drawing::kCircle, 450, 300, s.BallRadius, 0, 0x0000FF}));

    // The tracker keeps the aim within three stretched radii (56.7) of the ball and leaves it beyond.
    w.cursor.position = {550 + 56, 350};
    TrackerTick(s, w.platform);
    EXPECT_TRUE(s.AimShown);
    w.cursor.position = {550 + 57, 350};
    TrackerTick(s, w.platform);
    EXPECT_FALSE(s.AimShown);
}

TEST(DisplayScale, WithoutAPictureOfTheStretchedTableNothingIsFoundAndTheNoticeSaysWhy) {
    StretchedGame g(standin::Scene{1, standin::Cloth::Green, std::nullopt, {{300, 200, std::nullopt}}}, 150);
    g.Tick();
    ASSERT_EQ(g.w.state.TableKind, SnookerNormal);
    // No picture source at all, then one that has not learned this table yet.
    EXPECT_EQ(ScaledWindowNotice(g.w.state, g.w.surfaces), L"提示：游戏窗口缩放 150%，正在学习球桌 0%");
    FakeScaledTables tables;
    tables.learned = 45;
    g.w.surfaces.scaledTables = &tables;
    EXPECT_EQ(ScaledWindowNotice(g.w.state, g.w.surfaces), L"提示：游戏窗口缩放 150%，正在学习球桌 45%");

    // Each tick asks for the picture of the recognised kind and size, so it is read there, not in an aim.
    const int finds = tables.finds;
    g.Tick();
    EXPECT_EQ(tables.finds, finds + 1);

    // The built-in template of the kind is never compared with a stretched window.
    const Point cursor{g.rect.left + 451, g.rect.top + 301};
    g.w.cursor.position = cursor;
    const int captures = g.w.desktop.captures;
    const Point p = LocateBall(g.w.state, g.w.platform, cursor);
    EXPECT_FALSE(g.w.state.BallFound);
    EXPECT_EQ(p, cursor);
    EXPECT_EQ(g.w.desktop.captures, captures) << "nothing to compare with: no screen copy";

    tables.pictures[{1, 1200, 900}] = std::make_shared<const Image>(1200, 693);
    EXPECT_EQ(ScaledWindowNotice(g.w.state, g.w.surfaces), std::nullopt);
    g.w.state.GameScalePercent = 100;
    tables.pictures.clear();
    EXPECT_EQ(ScaledWindowNotice(g.w.state, g.w.surfaces), std::nullopt) << "an unstretched window needs no notice";
    EXPECT_EQ(ScaledTableNotice(125, 100), L"提示：游戏窗口缩放 125%，正在学习球桌 100%");
}

// The stand-in's stretched bare table cut to the size a saved picture of that window has.
std::shared_ptr<const Image> StretchedTemplate(int kind, int percent) {
    const Image full = standin::RenderStretched(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {}}, percent);
    const auto size = ScaledTemplateSize(kind, full.width, full.height);
    EXPECT_TRUE(size);
    auto out = std::make_shared<Image>(size->width, size->height);
    std::copy(full.pixels.begin(), full.pixels.begin() + std::ptrdiff_t(size->width) * size->height, out->pixels.begin());
    return out;
}

// Balls on the stand-in's stretched tables, located in automatic mode (the size band applies) with the
// picture of the stretched bare table: the centre is the physical pixel nearest the stretched logical
// centre, (x + 0.5) * s - 0.5, give or take the pixel a blended edge can move it.
TEST(DisplayScale, BallsAreLocatedOnTheStretchedStandIn) {
    int exact = 0, total = 0;
    for (const int percent : {125, 150, 175, 200}) {
        for (int kind = 1; kind <= 4; ++kind) {
            const Point balls[] = {{300, 200}, {451, 203}, {600, 250}, {187, 311}, {400, 260}};
            standin::Scene scene{kind, standin::Cloth::Green, std::nullopt, {}};
            for (const Point b : balls) scene.balls.push_back({b.x, b.y, std::nullopt});
            StretchedGame g(scene, percent);
            FakeScaledTables tables;
            g.w.surfaces.scaledTables = &tables;
            tables.pictures[{kind, g.rect.Width(), g.rect.Height()}] = StretchedTemplate(kind, percent);
            g.Tick();
            ASSERT_EQ(g.w.state.TableKind, kind);
            for (const Point b : balls) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << percent << "%, ball " << b.x << "," << b.y);
                const double s = percent / 100.0;
                const double ex = (b.x + 0.5) * s - 0.5, ey = (b.y + 0.5) * s - 0.5;
                const Point cursor{g.rect.left + int(std::lround(ex)) + 2, g.rect.top + int(std::lround(ey)) - 1};
                const Point p = LocateBall(g.w.state, g.w.platform, cursor);
                ASSERT_TRUE(g.w.state.BallFound) << "measured radius " << g.w.state.BallRadius;
                const double dx = p.x - g.rect.left - ex, dy = p.y - g.rect.top - ey;
                EXPECT_LE(std::abs(dx), 1.0);
                EXPECT_LE(std::abs(dy), 1.0);
                EXPECT_EQ(g.w.state.BallRadius, ScaledBallRadius(g.w.state, std::uint8_t(kind)));
                ++total;
                exact += std::abs(dx) <= 0.5 && std::abs(dy) <= 0.5;
            }
        }
    }
    std::printf("stretched balls found on the nearest pixel: %d of %d\n", exact, total);
}

}  // namespace
}  // namespace qjx
