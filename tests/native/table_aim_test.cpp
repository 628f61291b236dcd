// The whole-table choice as the aim shows it: what is drawn for a given advice, where the cursor goes,
// that every redraw draws the advice again, that the table is copied once per aim, and that the option
// off leaves every aim exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "aim/aim_solver.h"
#include "aim/aim_tracker.h"
#include "aim/table_aim.h"
#include "core/notices.h"
#include "fakes.h"
#include "input/hotkeys.h"
#include "committed_templates.h"
#include "scenes.h"
#include "standin_table.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

using fake::Drawing;

constexpr Colour kRed = 0x0000FF, kCyan = 0xFFFF00, kWhite = 0xFFFFFF;
enum Key { F2 = 1, F3, F4, F5, F6, F7, F8 };

bool Near(float a, double b) { return std::fabs(double(a) - b) < 0.01; }

bool HasCircleAt(const std::vector<Drawing>& d, double x, double y, Colour c) {
    return std::any_of(d.begin(), d.end(), [&](const Drawing& e) {
        return e.kind == Drawing::kCircle && e.colour == c && Near(e.a, x) && Near(e.b, y);
    });
}

bool HasLine(const std::vector<Drawing>& d, double x1, double y1, double x2, double y2, Colour c) {
    return std::any_of(d.begin(), d.end(), [&](const Drawing& e) {
        return e.kind == Drawing::kLine && e.colour == c && Near(e.a, x1) && Near(e.b, y1) && Near(e.c, x2) &&
               Near(e.d, y2);
    });
}

std::vector<std::wstring> Texts(const std::vector<Drawing>& d) {
    std::vector<std::wstring> out;
    for (const Drawing& e : d)
        if (e.kind == Drawing::kText) out.push_back(e.text);
    return out;
}

// The ball of scenes.h at window (300, 200), the cursor on it, the pockets filled; the window at (100, 50).
// An advice is put in the record as the core would have given it, over today's contact points.
struct TableAimTest : ::testing::Test {
    fake::World w;
    AimState& s = w.state;
    TableAim table;
    Notices notices{w.shell};

    void SetUp() override {
        fake::PutBallOnTableWithPockets(w);
        w.platform.tableAim = &table;
        w.platform.notices = &notices;
        ComputeAim(s, w.platform);  // today's contact points, for advices that name them
        w.cursor.position = kOnBall;
    }

    static constexpr Point kOnBall{402, 253};

    static ShotAdvice Advice() {
        ShotAdvice a;
        a.given = true;
        a.object = {300, 200};
        a.cue = {520, 300};
        for (auto& p : a.pockets) p.block = ShotBlock::CuePath;
        return a;
    }
    static void Open(ShotAdvice& a, int pocket, double cut, double margin) {
        a.pockets[pocket] = PocketShot{true, ShotBlock::None, {}, cut, margin};
    }

    void Show(const ShotAdvice& advice) {
        w.options.wholeTable = false;
        w.cursor.position = kOnBall;
        ComputeAim(s, w.platform);  // today's contact points for this ball
        ASSERT_EQ(s.AimShown, kTrue);
        w.options.wholeTable = true;
        table.advice = advice;
        ForgetTableAim(w.platform, table);
        w.overlay.Clear();
        w.overlay.shows = 0;
        w.cursor.moves.clear();
        ShowTableAim(s, w.platform, table);
    }
    Point Screen(int x, int y) const { return {x + s.GameLeft + s.AimPointX, y + s.GameTop + s.AimPointY}; }
    void Tick() { TrackerTick(s, w.platform); }
};

TEST_F(TableAimTest, OnlyOpenPocketsAreDrawnAndTheAdvisedOneGetsTheCuePathAndItsLabel) {
    ShotAdvice a = Advice();
    Open(a, 1, 12.2, 2.04);
    Open(a, 5, 28.4, 1.44);
    a.chosen = 5;
    a.stunPath = true;
    a.stunEnd = {s.GhostX[5] + 60.0, s.GhostY[5] - 30.0};
    Show(a);

    const auto& d = w.overlay.drawings;
    EXPECT_EQ(s.BestPocket, 5);
    EXPECT_TRUE(HasCircleAt(d, 300, 200, kRed)) << "the object ball";
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(HasCircleAt(d, s.GhostX[i], s.GhostY[i], kRed), i == 1 || i == 5) << "contact point " << i;
    EXPECT_TRUE(HasLine(d, s.PocketX[5], s.PocketY[5], s.GhostX[5], s.GhostY[5], kCyan));
    EXPECT_TRUE(HasLine(d, 520, 300, s.GhostX[5], s.GhostY[5], kWhite)) << "the cue ball's path";
    EXPECT_EQ(Texts(d), std::vector<std::wstring>{L"28° ±1.4°"});
    // The stun path: short white dashes from the contact point towards its end, nothing beyond.
    int dashes = 0;
    for (const Drawing& e : d)
        if (e.kind == Drawing::kLine && e.colour == kWhite && !Near(e.a, 520)) {
            ++dashes;
            EXPECT_LE(std::hypot(e.c - e.a, e.d - e.b), 2.01);
            EXPECT_LE(std::hypot(e.c - s.GhostX[5], e.d - s.GhostY[5]), std::hypot(60.0, 30.0) + 0.01);
        }
    EXPECT_GE(dashes, 10);
    EXPECT_EQ(w.cursor.moves, (std::vector<Point>{Screen(s.GhostX[5], s.GhostY[5])}));
    EXPECT_EQ(s.Pocket0X, s.GhostX[5]);
    EXPECT_EQ(s.Pocket0Y, s.GhostY[5]);
    EXPECT_EQ(w.overlay.shows, 1);
}

// The margin by tenths of a degree; below a tenth to two significant figures, so a thin margin never
// reads as none.
TEST_F(TableAimTest, TheLabelShowsASmallMarginToTwoSignificantFigures) {
    const struct {
        double cut, margin;
        const wchar_t* label;
    } cases[] = {
        {28.4, 1.44, L"28° ±1.4°"},     {28.4, 12.34, L"28° ±12.3°"},   {5.6, 0.5, L"6° ±0.5°"},
        {28.4, 0.12, L"28° ±0.1°"},     {28.4, 0.097, L"28° ±0.1°"},    {28.4, 0.094, L"28° ±0.094°"},
        {28.4, 0.04, L"28° ±0.04°"},    {28.4, 0.0432, L"28° ±0.043°"}, {28.4, 0.0099, L"28° ±0.0099°"},
        {88.6, 0.0061, L"89° ±0.0061°"}, {88.6, 0.00999, L"89° ±0.01°"}, {0.2, 0.0, L"0° ±0.0°"},
    };
    for (const auto& c : cases) {
        ShotAdvice a = Advice();
        Open(a, 5, c.cut, c.margin);
        a.chosen = 5;
        Show(a);
        EXPECT_EQ(Texts(w.overlay.drawings), std::vector<std::wstring>{c.label}) << c.margin;
    }
}

// The stun path of the advised shot runs into a pocket: the label says the cue ball drops too.
TEST_F(TableAimTest, AStunPathIntoAPocketAddsToTheLabel) {
    ShotAdvice a = Advice();
    Open(a, 5, 28.4, 1.44);
    a.chosen = 5;
    a.stunPath = true;
    a.stunEnd = {s.GhostX[5] + 60.0, s.GhostY[5] - 30.0};
    a.stunPocket = 6;
    Show(a);
    EXPECT_EQ(Texts(w.overlay.drawings), std::vector<std::wstring>{L"28° ±1.4° 母球落袋"});
    a.stunPocket = 0;
    Show(a);
    EXPECT_EQ(Texts(w.overlay.drawings), std::vector<std::wstring>{L"28° ±1.4°"});
}

TEST_F(TableAimTest, EveryRedrawDrawsTheAdviceAgainAndTheCursorChoosesOnlyAmongTheDrawnPoints) {
    ShotAdvice a = Advice();
    Open(a, 1, 12.0, 2.0);
    Open(a, 5, 28.0, 1.4);
    a.chosen = 5;
    Show(a);

    // The tracker's re-aim with the cursor resting where it was put.
    Tick();
    EXPECT_TRUE(HasLine(w.overlay.drawings, 520, 300, s.GhostX[5], s.GhostY[5], kWhite));
    EXPECT_EQ(Texts(w.overlay.drawings), std::vector<std::wstring>{L"28° ±1.4°"});
    EXPECT_FALSE(HasCircleAt(w.overlay.drawings, s.GhostX[2], s.GhostY[2], kRed));

    // The cursor moved onto the blocked nearest pocket's contact point: it is not chosen.
    w.cursor.position = Screen(s.GhostX[2], s.GhostY[2]);
    Tick();
    EXPECT_NE(s.BestPocket, 2);

    // Onto pocket 1's: chosen, with its own cue path and label.
    w.cursor.position = Screen(s.GhostX[1], s.GhostY[1]);
    Tick();
    EXPECT_EQ(s.BestPocket, 1);
    EXPECT_TRUE(HasLine(w.overlay.drawings, 520, 300, s.GhostX[1], s.GhostY[1], kWhite));
    EXPECT_EQ(Texts(w.overlay.drawings), std::vector<std::wstring>{L"12° ±2.0°"});

    // F3 and back: the next tick draws it all again.
    OnHotkey(s, w.platform, F3);
    Tick();
    OnHotkey(s, w.platform, F3);
    Tick();
    EXPECT_TRUE(HasLine(w.overlay.drawings, 520, 300, s.GhostX[1], s.GhostY[1], kWhite));

    // A fine-tuning key: the chosen path again, and the cursor on its point plus the new offset.
    w.options.fineTune = FineTuneMode::AimPoint;
    w.overlay.Clear();
    OnHotkey(s, w.platform, F8);
    EXPECT_TRUE(HasLine(w.overlay.drawings, 520, 300, s.GhostX[1], s.GhostY[1], kWhite));
    EXPECT_EQ(w.cursor.position, Screen(s.GhostX[1], s.GhostY[1]));
    EXPECT_EQ(s.AimPointX, 1);
}

TEST_F(TableAimTest, ABankIsKeptOutsideThePocketTablesAndChosenByItsOwnPoint) {
    ShotAdvice a = Advice();
    a.chosen = 0;
    a.route.kind = RouteKind::Bank;
    a.route.pocket = 4;
    a.route.cushions = 1;
    a.route.cushion[0] = 3;
    a.route.bounces[0] = {180, 380};
    a.route.contact = {310.4, 214.6};
    a.route.cutDegrees = 20.0;
    a.route.marginDegrees = 0.8;
    Show(a);
    const std::vector<std::int16_t> ghostsX(std::begin(s.GhostX), std::end(s.GhostX));

    const auto& d = w.overlay.drawings;
    EXPECT_TRUE(table.routeChosen);
    EXPECT_EQ(table.RouteX, 310);
    EXPECT_EQ(table.RouteY, 215);
    EXPECT_EQ(table.RoutePocket, 4);
    EXPECT_TRUE(HasLine(d, 300, 200, 180, 380, kCyan));
    EXPECT_TRUE(HasLine(d, 180, 380, s.PocketX[4], s.PocketY[4], kCyan));
    EXPECT_TRUE(HasCircleAt(d, 310, 215, kRed));
    EXPECT_TRUE(HasLine(d, 520, 300, 310, 215, kWhite));
    EXPECT_EQ(Texts(d), std::vector<std::wstring>{L"20° ±0.8°"});
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(HasCircleAt(d, s.GhostX[i], s.GhostY[i], kRed)) << i;
    EXPECT_EQ(w.cursor.position, Screen(310, 215));

    // Re-aims keep it chosen and drawn; a fine-tuning key moves the cursor from its point.
    Tick();
    Tick();
    EXPECT_TRUE(table.routeChosen);
    EXPECT_TRUE(HasLine(w.overlay.drawings, 180, 380, s.PocketX[4], s.PocketY[4], kCyan));
    w.options.fineTune = FineTuneMode::AimPoint;
    OnHotkey(s, w.platform, F6);
    EXPECT_EQ(w.cursor.position, Screen(310, 215));
    EXPECT_EQ(s.AimPointY, -1);
    EXPECT_EQ(std::vector<std::int16_t>(std::begin(s.GhostX), std::end(s.GhostX)), ghostsX)
        << "the pocket tables hold no bank";
}

TEST_F(TableAimTest, NoShotShowsTheObjectBallAndTheNoticeUntilTheAimIsCleared) {
    Show(Advice());
    EXPECT_EQ(w.overlay.drawings, (std::vector<Drawing>{{Drawing::kCircle, 300, 200, s.BallRadius, 0, kRed}}));
    EXPECT_TRUE(w.cursor.moves.empty());
    EXPECT_EQ(w.shell.notice, L"提示：没有进球路线");

    Tick();  // the re-aim shows the same, and still moves nothing
    EXPECT_EQ(w.overlay.drawings, (std::vector<Drawing>{{Drawing::kCircle, 300, 200, s.BallRadius, 0, kRed}}));
    EXPECT_TRUE(w.cursor.moves.empty());
    EXPECT_EQ(w.shell.notice, L"提示：没有进球路线");

    ClearAim(s, w.platform);
    EXPECT_EQ(w.shell.notice, L"");
}

TEST_F(TableAimTest, AnAimCopiesTheTableOnceAndItsReAimsCopyNothing) {
    w.options.wholeTable = true;
    w.options.trigger = TriggerMode::RightButton;  // the one ball here is white: the cue ball
    ComputeAim(s, w.platform);
    ASSERT_EQ(s.AimShown, kTrue);
    EXPECT_EQ(table.tableCopies, 1);
    const std::int64_t afterAim = w.desktop.capturedPixels;
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(table.tableCopies, 1);
    EXPECT_EQ(w.desktop.capturedPixels, afterAim);
    // A new aim takes a new copy.
    ClearAim(s, w.platform);
    w.cursor.position = kOnBall;
    ComputeAim(s, w.platform);
    EXPECT_EQ(table.tableCopies, 2);
}

TEST_F(TableAimTest, RestingOnTheMappedCueBallAimsAtNothingWithoutCopyingTheTable) {
    ClearAim(s, w.platform);
    w.cursor.moves.clear();
    w.options.wholeTable = true;
    table.map.taken = true;
    table.map.balls = {MappedBall{600, 300, 12.6, 1.0}, MappedBall{300, 200, 12.6, 0.95}};
    table.map.cueBall = 1;
    table.restingOnCue = true;
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(s.AimShown, kFalse);
    EXPECT_TRUE(w.overlay.drawings.empty());
    EXPECT_TRUE(w.cursor.moves.empty());
    EXPECT_EQ(table.tableCopies, 0);

    // Other modes aim at the cue ball as without the option (the map is taken, the advice not given).
    w.options.trigger = TriggerMode::RightButton;
    ComputeAim(s, w.platform);
    EXPECT_EQ(s.AimShown, kTrue);
    EXPECT_FALSE(table.shown);
}

// Every path an aim takes, run with and without an unticked record: drawings, cursor and state agree.
TEST(TableAimOff, UntickedEverythingIsAsWithoutTheRecord) {
    struct Run {
        std::vector<std::vector<Drawing>> drawings;
        std::vector<Point> moves;
        std::int64_t captured = 0;
        std::wstring notice;
    };
    auto run = [](bool withRecord, TriggerMode trigger) {
        fake::World w;
        TableAim table;
        Notices notices{w.shell};
        fake::PutBallOnTableWithPockets(w);
        w.options.trigger = trigger;
        w.platform.notices = &notices;
        if (withRecord) w.platform.tableAim = &table;
        Run r;
        auto note = [&] { r.drawings.push_back(w.overlay.drawings); };
        ComputeAim(w.state, w.platform);
        note();
        for (int i = 0; i < 3; ++i) {
            TrackerTick(w.state, w.platform);
            note();
        }
        w.cursor.position = {w.state.GhostX[1] + 100, w.state.GhostY[1] + 50};
        TrackerTick(w.state, w.platform);
        note();
        for (int key : {F3, F3, F5, F8, F4}) {
            OnHotkey(w.state, w.platform, key);
            TrackerTick(w.state, w.platform);
            note();
        }
        r.moves = w.cursor.moves;
        r.captured = w.desktop.capturedPixels;
        r.notice = w.shell.notice;
        return r;
    };
    for (TriggerMode t : {TriggerMode::Automatic, TriggerMode::RightButton}) {
        const Run with = run(true, t), without = run(false, t);
        EXPECT_EQ(with.drawings, without.drawings);
        EXPECT_EQ(with.moves, without.moves);
        EXPECT_EQ(with.captured, without.captured);
        EXPECT_EQ(with.notice, without.notice);
    }
}

// The object ball at (470, 230): its nearest pocket (2, top middle) is blocked by a ball on the way; the
// bottom middle pocket is open, a 30° cut from the cue ball above; every other pocket lies at too shallow
// an angle to its mouth: the object ball would meet a cushion first.
constexpr char kNearestBlocked[] = "--kind 4 --ball 420,140 --ball 470,230,0x1C1CC8 --ball 490,160,0x20D0F0";
// No pocket open (the top middle one blocked by a ball, the others by a cushion or a cut beyond 90°): a
// bank off the top cushion into the bottom middle pocket.
constexpr char kOnlyABank[] = "--kind 4 --ball 300,450 --ball 400,300,0x1C1CC8 --ball 490,126,0x20D0F0";

TEST(TableAimOnTheStandin, TheBlockedNearestPocketGivesWayToTheOpenOneWithTheLargestMargin) {
    StandinTable off(kNearestBlocked);
    off.RestOn(472, 233);
    ASSERT_EQ(off.w.state.AimShown, kTrue);
    EXPECT_EQ(off.w.state.BestPocket, 2) << "without the option: the nearest pocket";

    StandinTable on(kNearestBlocked);
    on.w.options.wholeTable = true;
    on.RestOn(472, 233);
    const AimState& s = on.w.state;
    ASSERT_EQ(s.AimShown, kTrue);
    EXPECT_EQ(s.BestPocket, 5);
    EXPECT_EQ(on.table.advice.chosen, 5);
    EXPECT_EQ(on.table.advice.pockets[2].block, ShotBlock::ObjectPath);
    EXPECT_EQ(on.w.cursor.position, (Point{s.GhostX[5] + 100, s.GhostY[5] + 50}));
    const auto& d = on.w.overlay.drawings;
    EXPECT_TRUE(HasLine(d, 420, 140, s.GhostX[5], s.GhostY[5], kWhite));
    EXPECT_FALSE(HasCircleAt(d, s.GhostX[2], s.GhostY[2], kRed)) << "the blocked pocket's contact point";
    EXPECT_EQ(Texts(d).size(), 1u);
    EXPECT_EQ(on.table.tableCopies, 1);

    // Re-aims for as long as the cursor rests: the same advice, no new copy.
    for (int i = 0; i < 4; ++i) TrackerTick(on.w.state, on.w.platform);
    EXPECT_TRUE(HasLine(on.w.overlay.drawings, 420, 140, s.GhostX[5], s.GhostY[5], kWhite));
    EXPECT_EQ(on.table.tableCopies, 1);
}

TEST(TableAimOnTheStandin, WithNoPocketOpenTheBankIsShownAndChosen) {
    StandinTable on(kOnlyABank);
    on.w.options.wholeTable = true;
    on.RestOn(402, 303);
    ASSERT_EQ(on.w.state.AimShown, kTrue);
    ASSERT_TRUE(on.table.routeChosen);
    EXPECT_EQ(on.table.RoutePocket, 5);
    // Aimed at the bottom middle pocket mirrored across the top cushion line (y = 118).
    const double mx = 512, my = 2 * 118 - 530, dx = 400 - mx, dy = 300 - my, len = std::hypot(dx, dy);
    EXPECT_NEAR(on.table.RouteX, 400 + 32 * dx / len, 1.0);
    EXPECT_NEAR(on.table.RouteY, 300 + 32 * dy / len, 1.0);
    EXPECT_EQ(on.w.cursor.position, (Point{on.table.RouteX + 100, on.table.RouteY + 50}));
    EXPECT_TRUE(HasLine(on.w.overlay.drawings, 300, 450, on.table.RouteX, on.table.RouteY, kWhite));
}

// The scenes of the end-to-end test of the routes off the cushions, checked here to be the situations
// that test is about.
// A kick: the object ball straight above the bottom middle pocket, the only pocket its path reaches (the
// top middle one is blocked by a ball, the corner ones lie at too shallow an angle); the cue ball's straight
// path to the contact point is blocked by a ball halfway and no bank is open. Of the kicks off the top,
// left and right cushions the top one (cut 24°) has by far the largest margin.
constexpr char kKick[] = "--kind 4 --ball 300,300 --ball 512,440,0x1C1CC8 --ball 512,250,0x20D0F0 --ball 406,354,0x20D0F0";
// A snookered cue ball: the object ball frozen on the top cushion pots nowhere, straight or off the
// cushions; the widest way out is off the left cushion.
constexpr char kSnookered[] = "--kind 4 --ball 150,300 --ball 200,118,0x1C1CC8 --ball 175,209,0x20D0F0";
// A bank and nothing else: no pocket's path is clear, so no kick either; the bank off the top cushion into
// the bottom middle pocket.
constexpr char kBankOnly[] =
    "--kind 4 --ball 300,450 --ball 400,300,0x1C1CC8 --ball 490,126,0x20D0F0 --ball 430,362,0x20D0F0";

TEST(TableAimOnTheStandin, TheScenesOfTheRoutesOffTheCushions) {
    constexpr ShotBlock O = ShotBlock::ObjectPath, C = ShotBlock::CuePath;
    const struct {
        const char* line;
        Point rest;
        ShotBlock blocks[6];  // pockets 1..6
        RouteKind kind;
        int pocket, cushion;
        Vec2 bounce;   // the first bounce of the route, by the mirror law
        double slack;  // along the cushion
        bool notice;   // "没有进球路线"
    } cases[] = {
        {kKick, {514, 443}, {O, O, O, O, C, O}, RouteKind::Kick, 5, 1, {381.75, 118}, 0.5, false},
        // The middle of the range of first directions off the left cushion that touch the ball first.
        {kSnookered, {202, 121}, {O, O, O, O, O, O}, RouteKind::WayOut, 0, 0, {95, 234.2}, 1.0, true},
        {kBankOnly, {402, 303}, {O, O, O, O, O, O}, RouteKind::Bank, 5, 1, {434.3, 118}, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StandinTable on(c.line);
        on.w.options.wholeTable = true;
        on.RestOn(c.rest.x, c.rest.y);
        ASSERT_EQ(on.w.state.AimShown, kTrue);
        const ShotAdvice& a = on.table.advice;
        ASSERT_TRUE(a.given);
        EXPECT_EQ(a.chosen, 0);
        for (int p = 1; p <= 6; ++p) EXPECT_EQ(a.pockets[p].block, c.blocks[p - 1]) << "pocket " << p;
        const RouteShot& r = a.route;
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.pocket, c.pocket);
        EXPECT_EQ(r.cushions, 1);
        EXPECT_EQ(r.cushion[0], c.cushion);
        EXPECT_NEAR(r.bounces[0].x, c.bounce.x, c.slack);
        EXPECT_NEAR(r.bounces[0].y, c.bounce.y, c.slack);
        EXPECT_GT(r.marginDegrees, 0.0);
        // The cursor: on the first bounce when the cue ball leaves off a cushion, else on the contact point.
        const Vec2 at = r.CueBounces() ? r.bounces[0] : r.contact;
        EXPECT_EQ(on.w.cursor.position, (Point{std::int32_t(std::lround(at.x)) + StandinTable::kAt.x,
                                               std::int32_t(std::lround(at.y)) + StandinTable::kAt.y}));
        EXPECT_EQ(on.w.shell.notice, c.notice ? L"提示：没有进球路线" : L"");
    }
}

// Two balls a little closer than touching, one down and right of the other: on the row through where
// they touch, the locator's chords run over both and put the centre there (411, 311).
constexpr char kTouching[] = "--kind 4 --ball 700,440 --ball 400,300,0x1C1CC8 --ball 422,322,0x20D0F0";

TEST(TableAimOnTheStandin, OnTouchingBallsTheAimTakesTheMappedBallNearestTheCursor) {
    const struct {
        Point cursor;
        double x, y;  // the ball the cursor is on
    } cases[] = {{{405, 311}, 400, 300}, {{417, 311}, 422, 322}};
    for (const auto& c : cases) {
        for (const TriggerMode trigger : {TriggerMode::RightButton, TriggerMode::HotkeyF2}) {
            const Point cursor{StandinTable::kAt.x + c.cursor.x, StandinTable::kAt.y + c.cursor.y};
            StandinTable off(kTouching);
            off.w.options.trigger = trigger;
            off.w.cursor.position = cursor;
            ComputeAim(off.w.state, off.w.platform);
            ASSERT_EQ(off.w.state.AimShown, kTrue);
            EXPECT_EQ(off.w.state.BallX, 411) << "unticked: the locator's centre";
            EXPECT_EQ(off.w.state.BallY, 311);

            StandinTable on(kTouching);
            on.w.options.wholeTable = true;
            on.w.options.trigger = trigger;
            on.w.cursor.position = cursor;
            ComputeAim(on.w.state, on.w.platform);
            const AimState& s = on.w.state;
            ASSERT_EQ(s.AimShown, kTrue);
            ASSERT_TRUE(on.table.advice.given);
            const int object = on.table.advice.objectBall;
            ASSERT_GE(object, 0);
            const MappedBall& mapped = on.table.map.balls[std::size_t(object)];
            EXPECT_NEAR(mapped.x, c.x, 1.0) << "cursor at " << c.cursor.x;
            EXPECT_NEAR(mapped.y, c.y, 1.0) << "cursor at " << c.cursor.x;
            EXPECT_EQ(on.table.advice.object.x, mapped.x);
            EXPECT_EQ(on.table.advice.object.y, mapped.y);
            EXPECT_EQ(s.BallX, std::lround(mapped.x));
            EXPECT_EQ(s.BallY, std::lround(mapped.y));
            EXPECT_TRUE(HasCircleAt(on.w.overlay.drawings, s.BallX, s.BallY, kRed)) << "the object ball drawn there";
            // The contact points are those of that centre.
            const double d = std::hypot(s.BallX - s.PocketX[1], s.BallY - s.PocketY[1]);
            EXPECT_NEAR(s.GhostX[1], s.BallX + 2 * s.BallRadius * (s.BallX - s.PocketX[1]) / d, 0.51);
        }
    }
}

TEST(TableAimOnTheStandin, TheCueBallIsAimedAtOnlyByTheOtherTriggers) {
    StandinTable on(kNearestBlocked);
    on.w.options.wholeTable = true;
    for (int i = 0; i < 5; ++i) on.RestOn(421, 141);
    EXPECT_EQ(on.w.state.AimShown, kFalse);
    EXPECT_TRUE(on.w.overlay.drawings.empty());
    EXPECT_EQ(on.table.tableCopies, 1) << "one map for the whole rest on the cue ball";

    on.w.options.trigger = TriggerMode::RightButton;
    ComputeAim(on.w.state, on.w.platform);
    EXPECT_EQ(on.w.state.AimShown, kTrue);
    EXPECT_FALSE(on.table.shown) << "today's aim at the cue ball";
    EXPECT_EQ(on.w.state.BestPocket, 2);
}

}  // namespace
}  // namespace qjx
