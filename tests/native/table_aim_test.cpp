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
#include "input/mouse_trigger.h"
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

// The routes off the cushions, by hand, over the ball at (300, 200) with the cue ball at (520, 300).
RouteShot Route(RouteKind kind, int pocket, std::vector<Vec2> bounces, Vec2 contact, double cut, double margin) {
    RouteShot r;
    r.kind = kind;
    r.pocket = pocket;
    r.cushions = int(bounces.size());
    for (std::size_t i = 0; i < bounces.size(); ++i) r.bounces[i] = bounces[i];
    r.contact = contact;
    r.cutDegrees = cut;
    r.marginDegrees = margin;
    return r;
}
const RouteShot kBank = Route(RouteKind::Bank, 4, {{180, 380}}, {310.4, 214.6}, 20.0, 0.8);
const RouteShot kTwoCushionBank = Route(RouteKind::Bank, 4, {{250, 67}, {72, 160}}, {318.6, 226.4}, 35.0, 0.26);
const RouteShot kKick = Route(RouteKind::Kick, 1, {{440.4, 412.6}}, {320.7, 212.1}, 28.2, 0.31);
const RouteShot kTwoCushionKick = Route(RouteKind::Kick, 6, {{728, 150}, {600, 67}}, {278.4, 189.3}, 31.0, 0.34);
const RouteShot kStraightWayOut = Route(RouteKind::WayOut, 0, {}, {310, 222}, 0.0, 4.0);
const RouteShot kWayOut = Route(RouteKind::WayOut, 0, {{420, 67}}, {306, 181}, 0.0, 2.5);
const RouteShot kTwoCushionWayOut = Route(RouteKind::WayOut, 0, {{728, 200}, {500, 413}}, {290, 220}, 0.0, 1.5);

// Each route as the player sees it: the object ball's path in cyan, the cue ball's in white (off the
// cushions for a kick or the way out), the stun path after a bank or kick, the label naming the cushions, and
// the cursor on the point the shot is aimed at: the first bounce when the cue ball leaves off a cushion.
TEST_F(TableAimTest, EveryRouteIsDrawnLabelledAndAimedAtItsOwnPoint) {
    const Vec2 ball{300, 200}, cue{520, 300};
    const Vec2 pocket1{60, 60}, pocket4{60, 420}, pocket6{740, 420};
    const struct {
        const char* name;
        RouteShot route;
        int stunPocket;
        std::vector<Vec2> cyan, white;  // polylines
        Point contact, aimedAt;
        const wchar_t* label;
    } cases[] = {
        {"bank", kBank, 0, {ball, {180, 380}, pocket4}, {cue, {310, 215}}, {310, 215}, {310, 215}, L"20° ±0.8°"},
        {"two-cushion bank", kTwoCushionBank, 0, {ball, {250, 67}, {72, 160}, pocket4}, {cue, {319, 226}},
         {319, 226}, {319, 226}, L"二库翻袋 35° ±0.3°"},
        {"kick", kKick, 0, {ball, pocket1}, {cue, {440.4, 412.6}, {321, 212}}, {321, 212}, {440, 413},
         L"一库 28° ±0.3°"},
        {"two-cushion kick into the cue ball's drop", kTwoCushionKick, 2, {ball, pocket6},
         {cue, {728, 150}, {600, 67}, {278, 189}}, {278, 189}, {728, 150}, L"二库 31° ±0.3° 母球落袋"},
        {"straight way out", kStraightWayOut, 0, {}, {cue, {310, 222}}, {310, 222}, {310, 222}, L"解球"},
        {"way out", kWayOut, 0, {}, {cue, {420, 67}, {306, 181}}, {306, 181}, {420, 67}, L"解球"},
        {"two-cushion way out", kTwoCushionWayOut, 0, {}, {cue, {728, 200}, {500, 413}, {290, 220}}, {290, 220},
         {728, 200}, L"解球"},
    };
    auto segments = [](const std::vector<Vec2>& line, Colour c) {
        std::vector<Drawing> out;
        for (std::size_t i = 1; i < line.size(); ++i)
            out.push_back({Drawing::kLine, float(line[i - 1].x), float(line[i - 1].y), float(line[i].x),
                           float(line[i].y), c});
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShotAdvice a = Advice();
        a.route = c.route;
        const bool wayOut = c.route.kind == RouteKind::WayOut;
        // The engine gives no stun path for the way out; drawn it would send the player the wrong way.
        a.stunPath = true;
        a.stunEnd = {c.contact.x + 40.0, c.contact.y + 30.0};
        a.stunPocket = c.stunPocket;
        Show(a);

        for (int tick = 0; tick < 2; ++tick) {  // as shown, and at the tracker's re-aim with the cursor resting
            const auto& d = w.overlay.drawings;
            std::vector<Drawing> cyan, white;
            int dashes = 0;
            for (const Drawing& e : d) {
                if (e.kind != Drawing::kLine) continue;
                if (e.colour == kCyan) cyan.push_back(e);
                if (e.colour == kWhite && std::hypot(e.c - e.a, e.d - e.b) > 3.5) white.push_back(e);
                if (e.colour == kWhite && std::hypot(e.c - e.a, e.d - e.b) <= 3.5) ++dashes;
            }
            EXPECT_EQ(cyan, segments(c.cyan, kCyan)) << "tick " << tick;
            EXPECT_EQ(white, segments(c.white, kWhite));
            EXPECT_EQ(dashes > 0, !wayOut) << "the stun path";
            EXPECT_EQ(HasCircleAt(d, c.contact.x, c.contact.y, kRed), !wayOut);
            EXPECT_EQ(HasCircleAt(d, c.contact.x, c.contact.y, kWhite), wayOut);
            EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const Drawing& e) {
                          return e.kind == Drawing::kCircle && e.colour == kWhite;
                      }),
                      wayOut ? 1 : 0);
            for (int i = 1; i <= 6; ++i) EXPECT_FALSE(HasCircleAt(d, s.GhostX[i], s.GhostY[i], kRed)) << i;
            const Drawing label{Drawing::kText, float(c.contact.x + s.BallRadius + 3.0), float(c.contact.y - 7.0), 0,
                                0, kWhite, c.label};
            EXPECT_EQ(std::count(d.begin(), d.end(), label), 1) << "one label, beside the contact point";
            EXPECT_EQ(Texts(d).size(), 1u);

            EXPECT_EQ(w.cursor.position, Screen(c.aimedAt.x, c.aimedAt.y));
            EXPECT_EQ(ChosenContact(s, table), c.aimedAt);
            EXPECT_EQ(ChosenShotContact(s, table), c.contact);
            EXPECT_EQ(table.bounceChosen, c.route.cushions > 0 && c.route.kind != RouteKind::Bank);
            EXPECT_EQ(s.Pocket0X, c.contact.x) << "the chained target is where the cue ball hits";
            EXPECT_EQ(s.Pocket0Y, c.contact.y);
            EXPECT_EQ(s.BestPocket, c.route.pocket);
            EXPECT_EQ(w.shell.notice, wayOut ? L"提示：没有进球路线" : L"");
            EXPECT_EQ(w.shell.noticeTooltip, wayOut ? std::wstring(kWayOutAdvice) : L"");
            Tick();
        }
    }
}

// Routes exist only with no pocket open, so the cursor chooses among the route's two points and the chained
// target; every choice keeps the route drawn (its points at least) and the label where the cue ball hits.
TEST_F(TableAimTest, MovingTheCursorChoosesTheBounceTheContactPointOrTheChainedTarget) {
    s.PocketX[0] = 300;  // the chained target below the ball: its contact point above it, (300, 176) or so
    s.PocketY[0] = 420;
    ShotAdvice a = Advice();
    a.route = kKick;
    Show(a);
    const Point bounce{440, 413}, contact{321, 212}, chained{s.GhostX[0], s.GhostY[0]};
    ASSERT_EQ(chained.x, 300);
    ASSERT_LT(std::abs(chained.y - 176), 2);
    const struct {
        Point cursor;  // window-relative
        bool route, bounce;
        Point chosen;
    } moves[] = {
        {{324, 215}, true, false, contact}, {{300, 180}, false, false, chained}, {{437, 409}, true, true, bounce},
        {{319, 210}, true, false, contact}, {{445, 400}, true, true, bounce},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << "cursor at " << m.cursor.x << ", " << m.cursor.y);
        w.cursor.position = Screen(m.cursor.x, m.cursor.y);
        Tick();
        EXPECT_EQ(s.AimShown, kTrue);
        EXPECT_EQ(table.routeChosen, m.route);
        EXPECT_EQ(table.bounceChosen, m.bounce);
        EXPECT_EQ(ChosenContact(s, table), m.chosen);
        EXPECT_EQ(w.cursor.position, Screen(m.chosen.x, m.chosen.y));
        EXPECT_EQ(s.Pocket0X, m.route ? contact.x : m.chosen.x);
        EXPECT_EQ(s.Pocket0Y, m.route ? contact.y : m.chosen.y);
        EXPECT_TRUE(HasCircleAt(w.overlay.drawings, contact.x, contact.y, kRed));
        EXPECT_EQ(HasLine(w.overlay.drawings, 440.4, 412.6, contact.x, contact.y, kWhite), m.route);
        EXPECT_EQ(Texts(w.overlay.drawings), m.route ? std::vector<std::wstring>{L"一库 28° ±0.3°"}
                                                     : std::vector<std::wstring>{});
    }

    // The bounce chosen: F3 and back, and the fine-tuning keys, keep it, the cursor on it plus the offset.
    OnHotkey(s, w.platform, F3);
    Tick();
    OnHotkey(s, w.platform, F3);
    Tick();
    EXPECT_TRUE(table.bounceChosen);
    w.options.fineTune = FineTuneMode::AimPoint;
    w.overlay.Clear();
    OnHotkey(s, w.platform, F5);
    OnHotkey(s, w.platform, F7);
    EXPECT_EQ(s.AimPointX, -1);
    EXPECT_EQ(s.AimPointY, 1);
    EXPECT_EQ(w.cursor.position, Screen(bounce.x, bounce.y));
    EXPECT_TRUE(HasLine(w.overlay.drawings, 520, 300, 440.4, 412.6, kWhite));
    EXPECT_EQ(Texts(w.overlay.drawings), (std::vector<std::wstring>(2, L"一库 28° ±0.3°")));
}

// The cursor on a kick's cushion is far from the ball: the aim stays while it is within 3R of the ball or
// of the first bounce, goes beyond both, and comes back (right button) with the advice within reach again.
TEST_F(TableAimTest, AKickStaysWhileTheCursorIsNearItsBounceAndComesBackWithinReach) {
    w.options.trigger = TriggerMode::RightButton;
    ShotAdvice a = Advice();
    a.route = kKick;
    Show(a);
    const Point bounce{440, 413};
    ASSERT_EQ(w.cursor.position, Screen(bounce.x, bounce.y));
    const double r = s.BallRadius;
    for (int i = 0; i < 4; ++i) Tick();
    EXPECT_EQ(s.AimShown, kTrue);
    EXPECT_TRUE(table.bounceChosen);
    EXPECT_TRUE(HasLine(w.overlay.drawings, 520, 300, 440.4, 412.6, kWhite));

    const struct {
        int up;  // pixels straight up from the bounce, away from the ball too
        bool kept;
    } cases[] = {{int(std::floor(3 * r)) - 1, true}, {int(std::ceil(3 * r)) + 1, false}, {0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up);
        w.cursor.position = Screen(bounce.x + 1, bounce.y - c.up);
        Tick();
        EXPECT_EQ(s.AimShown, ToFlag(c.kept));
        EXPECT_EQ(table.shown, c.kept);
        EXPECT_TRUE(table.kept) << "only a new aim drops the advice";
        EXPECT_EQ(HasLine(w.overlay.drawings, 520, 300, 440.4, 412.6, kWhite), c.kept);
        if (c.kept) {
            EXPECT_EQ(w.cursor.position, Screen(bounce.x, bounce.y)) << "on the bounce";
        }
    }
}

// F4 clears, then its follow-up draws the route the advice chose and puts the cursor where it aims, never
// on the blocked straight shot's contact point of that pocket; the tracker's return shows the whole advice.
TEST_F(TableAimTest, F4BringsTheRouteBackWithTheCursorWhereTheAdvicePutsIt) {
    const struct {
        const char* name;
        RouteShot route;
        Drawing path;  // a line of the route
        Point aimedAt;
    } cases[] = {
        {"bank", kBank, {Drawing::kLine, 180, 380, 60, 420, kCyan}, {310, 215}},
        {"kick", kKick, {Drawing::kLine, 520, 300, 440.4f, 412.6f, kWhite}, {440, 413}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.options.trigger = TriggerMode::RightButton;
        ShotAdvice a = Advice();
        a.route = c.route;
        Show(a);
        Tick();
        const std::vector<Drawing> shown = w.overlay.drawings;
        w.cursor.position = kOnBall;  // wherever the player had moved it

        OnHotkey(s, w.platform, F4);
        const auto& d = w.overlay.drawings;
        EXPECT_EQ(s.AimShown, kFalse);
        EXPECT_FALSE(table.shown);
        EXPECT_EQ(std::count(d.begin(), d.end(), c.path), 1);
        const int p = c.route.pocket;
        EXPECT_FALSE(HasLine(d, s.PocketX[p], s.PocketY[p], s.GhostX[p], s.GhostY[p], kCyan));
        EXPECT_EQ(w.cursor.position, Screen(c.aimedAt.x, c.aimedAt.y));
        EXPECT_EQ(s.PocketX[0], std::lround(c.route.contact.x)) << "the chained target: the route's contact point";

        Tick();
        EXPECT_EQ(s.AimShown, kTrue);
        EXPECT_TRUE(table.shown);
        EXPECT_EQ(w.overlay.drawings, shown);
        EXPECT_EQ(w.cursor.position, Screen(c.aimedAt.x, c.aimedAt.y));
    }

    // Nothing pots and no way out: the advice puts the cursor nowhere and draws no path after F4 either.
    Show(Advice());
    OnHotkey(s, w.platform, F4);
    EXPECT_TRUE(w.overlay.drawings.empty());
    EXPECT_TRUE(w.cursor.moves.empty());
}

// A left-button release clears in every mode; in the right-button and F2 modes the cursor left within reach
// brings the aim back at the next tick: the kept advice, drawn as before, with its notice, not the
// nearest pocket. A new aim drops it.
TEST_F(TableAimTest, ALeftClickClearKeepsTheAdviceForTheTrackersReturn) {
    const struct {
        const char* name;
        ShotAdvice advice;
        const wchar_t* notice;
        const wchar_t* tooltip;
    } cases[] = {
        {"kick", [] { ShotAdvice a = Advice(); a.route = kKick; return a; }(), L"", L""},
        {"way out", [] { ShotAdvice a = Advice(); a.route = kWayOut; return a; }(), L"提示：没有进球路线",
         kWayOutAdvice},
        {"no shot", Advice(), L"提示：没有进球路线", kNoShotAdvice},
    };
    for (const TriggerMode trigger : {TriggerMode::RightButton, TriggerMode::HotkeyF2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            w.options.trigger = trigger;
            Show(c.advice);
            Tick();
            const std::vector<Drawing> shown = w.overlay.drawings;
            const Point put = w.cursor.position;
            EXPECT_EQ(w.shell.notice, c.notice);
            EXPECT_EQ(w.shell.noticeTooltip, c.tooltip);

            OnMouseEvent(s, w.platform, 0, kLeftButtonUp);
            EXPECT_EQ(s.AimShown, kFalse);
            EXPECT_TRUE(w.overlay.drawings.empty());
            EXPECT_EQ(w.shell.notice, L"") << "the notice goes with the aim shown";

            Tick();
            EXPECT_EQ(s.AimShown, kTrue);
            EXPECT_EQ(w.overlay.drawings, shown);
            EXPECT_EQ(w.cursor.position, put) << "the cursor where the advice puts it";
            EXPECT_EQ(w.shell.notice, c.notice);
            EXPECT_EQ(w.shell.noticeTooltip, c.tooltip);
        }
    }

    // The next new aim (the one ball here is the cue ball: the nearest-pocket aim) leaves the advice behind.
    OnMouseEvent(s, w.platform, 0, kLeftButtonUp);
    w.cursor.position = kOnBall;
    ComputeAim(s, w.platform);
    EXPECT_FALSE(table.kept);
    Tick();
    EXPECT_FALSE(table.shown);
    EXPECT_EQ(w.shell.notice, L"");
    EXPECT_TRUE(HasLine(w.overlay.drawings, s.PocketX[s.BestPocket], s.PocketY[s.BestPocket], s.GhostX[s.BestPocket],
                        s.GhostY[s.BestPocket], kCyan));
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

// F5 to F8 in "微调方式1" move the pockets for the advice too, as they move the plain aim's contact points:
// once the tracking tick has moved them, the tracker's re-aim advises the shot again from the kept map
// (no copy of the table) with the moved pockets and the cushion lines measured with the aim.
TEST(TableAimOnTheStandin, PocketsFineTunedAreAdvisedAgainFromTheKeptMap) {
    StandinTable on(kNearestBlocked);
    on.w.options.wholeTable = true;
    on.w.options.fineTune = FineTuneMode::Pockets;
    on.RestOn(472, 233);
    AimState& s = on.w.state;
    ASSERT_EQ(s.AimShown, kTrue);
    ASSERT_EQ(on.table.advice.chosen, 5);
    const ShotAdvice before = on.table.advice;
    const CushionLines cushions = on.table.cushions;

    for (int key : {F5, F5, F7}) OnHotkey(s, on.w.platform, key);
    TrackingTick(s, on.w.platform);
    ASSERT_EQ(s.PocketX[5], 512 - 10);
    ASSERT_EQ(s.PocketY[5], 530 + 5);
    on.w.overlay.Clear();
    TrackerTick(s, on.w.platform);
    ASSERT_EQ(s.AimShown, kTrue);

    Vec2 moved[kTargets];
    for (int i = 1; i < kTargets; ++i) moved[i] = {double(s.PocketX[i]), double(s.PocketY[i])};
    const ShotAdvice want = AdviseShot(on.table.map, on.table.object, moved, s.BallRadius, cushions);
    const ShotAdvice& got = on.table.advice;
    EXPECT_EQ(got.chosen, want.chosen);
    for (int i = 1; i < kTargets; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.pockets[i].open, want.pockets[i].open);
        EXPECT_EQ(got.pockets[i].contact.x, want.pockets[i].contact.x);
        EXPECT_EQ(got.pockets[i].contact.y, want.pockets[i].contact.y);
        EXPECT_EQ(got.pockets[i].marginDegrees, want.pockets[i].marginDegrees);
    }
    EXPECT_NE(got.pockets[5].contact.x, before.pockets[5].contact.x) << "the contact point moved with the pocket";
    EXPECT_EQ(on.table.cushions.top, cushions.top) << "the cushion lines stay";
    EXPECT_EQ(on.table.cushions.left, cushions.left);
    EXPECT_EQ(on.table.tableCopies, 1) << "advised again from the kept map";
    // Drawn and aimed at the moved pocket's contact point.
    const int n = s.BestPocket;
    const auto& d = on.w.overlay.drawings;
    EXPECT_TRUE(HasLine(d, s.PocketX[n], s.PocketY[n], s.GhostX[n], s.GhostY[n], kCyan));
    EXPECT_TRUE(HasLine(d, 420, 140, s.GhostX[n], s.GhostY[n], kWhite));
    EXPECT_NEAR(s.GhostX[n], got.pockets[n].contact.x, 1.0);
    EXPECT_NEAR(s.GhostY[n], got.pockets[n].contact.y, 1.0);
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
constexpr char kKickScene[] =
    "--kind 4 --ball 300,300 --ball 512,440,0x1C1CC8 --ball 512,250,0x20D0F0 --ball 406,354,0x20D0F0";
// A snookered cue ball: the object ball frozen on the top cushion pots nowhere, straight or off the
// cushions; the widest way out is off the left cushion.
constexpr char kSnookeredScene[] = "--kind 4 --ball 150,300 --ball 200,118,0x1C1CC8 --ball 175,209,0x20D0F0";
// A bank and nothing else: no pocket's path is clear, so no kick either; the bank off the top cushion into
// the bottom middle pocket.
constexpr char kBankOnlyScene[] =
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
        {kKickScene, {514, 443}, {O, O, O, O, C, O}, RouteKind::Kick, 5, 1, {381.75, 118}, 0.5, false},
        // The middle of the range of first directions off the left cushion that touch the ball first.
        {kSnookeredScene, {202, 121}, {O, O, O, O, O, O}, RouteKind::WayOut, 0, 0, {95, 234.2}, 1.0, true},
        {kBankOnlyScene, {402, 303}, {O, O, O, O, O, O}, RouteKind::Bank, 5, 1, {434.3, 118}, 0.5, false},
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
