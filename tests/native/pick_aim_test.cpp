// The pick on the stand-in's table as the triggers on the cue ball show it: resting there in "自动", a
// right release in "右键", F2 in "快捷键(F2)"; stepping through the order and wrapping, shown or cleared;
// the box unticked leaving a trigger on the cue ball as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "aim/aim_solver.h"
#include "aim/pick_aim.h"
#include "aim/pick_view.h"
#include "input/hotkeys.h"
#include "input/mouse_trigger.h"
#include "standin_table.h"

namespace qjx {
namespace {

using fake::Drawing;

// The cue ball at (420, 140); two object balls, each with a pocket open from it.
constexpr char kTwoBalls[] = "--kind 4 --ball 420,140 --ball 470,230,0x1C1CC8 --ball 490,160,0x20D0F0";
constexpr Point kCue{420, 140};

std::vector<std::wstring> Texts(const std::vector<Drawing>& d) {
    std::vector<std::wstring> out;
    for (const Drawing& e : d)
        if (e.kind == Drawing::kText) out.push_back(e.text);
    return out;
}

// The label of the shot shown, or nothing.
std::wstring Label(const StandinTable& t) {
    const std::vector<std::wstring> texts = Texts(t.w.overlay.drawings);
    return texts.empty() ? std::wstring{} : texts.front();
}

struct PickAimTest : ::testing::Test {
    StandinTable t{kTwoBalls};
    PickAim pick;
    AimState& s = t.w.state;

    void SetUp() override {
        t.w.platform.pick = &pick;
        t.w.options.ballOnRules = true;
    }
    Point Screen(Point window) const { return {window.x + StandinTable::kAt.x, window.y + StandinTable::kAt.y}; }
    void RightReleaseAt(Point window) {
        t.w.cursor.position = Screen(window);
        OnMouseEvent(s, t.w.platform, 0, kRightButtonUp);
    }
    int ShownBall() const { return t.table.picked ? pick.order.pick.order[std::size_t(pick.order.shown)].ball : -1; }
};

TEST_F(PickAimTest, RestingOnTheCueBallPicksOnceAndComingBackStepsThroughTheOrder) {
    t.RestOn(kCue.x, kCue.y);
    ASSERT_EQ(s.AimShown, kTrue);
    ASSERT_TRUE(t.table.picked);
    ASSERT_EQ(pick.order.pick.order.size(), 2u);
    EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u) << std::string(Label(t).begin(), Label(t).end());
    const int first = ShownBall();
    // "瞄准": the cursor on the picked shot's contact point, over the object ball.
    const auto contact = ChosenContact(s, t.table);
    ASSERT_TRUE(contact);
    EXPECT_EQ(t.w.cursor.position, Screen(*contact));

    // Back to the cue ball: the next shot.
    t.RestOn(kCue.x, kCue.y);
    EXPECT_EQ(Label(t).rfind(L"2/2 ", 0), 0u);
    EXPECT_NE(ShownBall(), first);

    // Cleared by a left click, back on the cue ball: after the last the first again.
    OnMouseEvent(s, t.w.platform, 0, kLeftButtonUp);
    t.RestOn(200, 400);  // away over the cloth
    t.RestOn(kCue.x, kCue.y);
    EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u);
    EXPECT_EQ(ShownBall(), first);
}

TEST_F(PickAimTest, WithoutAimingTheCursorRestingOnTheCueBallKeepsThePickShown) {
    t.w.options.placeCursor = false;
    t.RestOn(kCue.x, kCue.y);
    ASSERT_TRUE(t.table.picked);
    for (int i = 0; i < 3; ++i) {
        TrackerTick(s, t.w.platform);
        EXPECT_EQ(s.AimShown, kTrue) << i;
        EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u) << i;
    }
    // Near the object ball the pick is kept too; far from both it is cleared.
    const Vec2 object = t.table.advice.object;
    t.RestOn(int(object.x) + 5, int(object.y) + 5);
    EXPECT_EQ(s.AimShown, kTrue);
    EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u);
    t.RestOn(200, 400);
    EXPECT_EQ(s.AimShown, kFalse);
}

TEST_F(PickAimTest, ARightReleaseOnTheCueBallStepsEvenWhileThePickIsShown) {
    t.w.options.trigger = TriggerMode::RightButton;
    t.w.options.placeCursor = false;
    RightReleaseAt(kCue);
    ASSERT_TRUE(t.table.picked);
    EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u);
    // The cursor stays on the cue ball: the tracker keeps the pick.
    TrackerTick(s, t.w.platform);
    EXPECT_EQ(s.AimShown, kTrue);
    EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u);
    RightReleaseAt(kCue);
    EXPECT_EQ(Label(t).rfind(L"2/2 ", 0), 0u);
    // A right release on another ball while the pick is shown does nothing, as with any aim shown.
    const int shown = ShownBall();
    RightReleaseAt({470, 230});
    EXPECT_EQ(ShownBall(), shown);
    EXPECT_TRUE(t.table.picked);
}

TEST_F(PickAimTest, F2OnTheCueBallStepsAndF4Clears) {
    t.w.options.trigger = TriggerMode::HotkeyF2;
    t.w.cursor.position = Screen(kCue);
    OnHotkey(s, t.w.platform, 1);
    EXPECT_EQ(Label(t).rfind(L"1/2 ", 0), 0u);
    t.w.cursor.position = Screen(kCue);
    OnHotkey(s, t.w.platform, 1);
    EXPECT_EQ(Label(t).rfind(L"2/2 ", 0), 0u);
    OnHotkey(s, t.w.platform, 3);
    EXPECT_EQ(s.AimShown, kFalse);
}

TEST_F(PickAimTest, ATableThatChangedMakesTheOrderAnew) {
    t.w.options.trigger = TriggerMode::RightButton;
    RightReleaseAt(kCue);
    RightReleaseAt(kCue);
    EXPECT_EQ(pick.order.shown, 1);
    // One ball gone: the order anew, its first shot shown.
    t.Show("--kind 4 --ball 420,140 --ball 490,160,0x20D0F0");
    OnMouseEvent(s, t.w.platform, 0, kLeftButtonUp);
    RightReleaseAt(kCue);
    EXPECT_EQ(pick.order.shown, 0);
    EXPECT_EQ(pick.order.pick.order.size(), 1u);
    EXPECT_EQ(Label(t).rfind(L"1/1 ", 0), 0u);
}

// The check that a return after a clear makes of the table compares the pick's own map with the copy it
// came from, not with a copy an earlier whole-table aim left behind.
TEST_F(PickAimTest, AReturnToAClearedPickIsNotCheckedAgainstAnEarlierAimsCopy) {
    t.w.options.trigger = TriggerMode::RightButton;
    t.w.options.placeCursor = false;
    t.w.options.wholeTable = true;
    t.Show("--kind 4 --ball 420,140 --ball 300,300,0x1C1CC8");
    RightReleaseAt({300, 300});
    ASSERT_EQ(s.AimShown, kTrue);
    OnMouseEvent(s, t.w.platform, 0, kLeftButtonUp);

    t.w.options.wholeTable = false;
    t.Show(kTwoBalls);
    RightReleaseAt(kCue);
    ASSERT_TRUE(t.table.picked);
    const std::wstring label = Label(t);
    OnMouseEvent(s, t.w.platform, 0, kLeftButtonUp);
    ASSERT_EQ(s.AimShown, kFalse);

    // Back at the object ball: the same pick, drawn again.
    const Vec2 object = t.table.advice.object;
    t.RestOn(int(object.x) + 3, int(object.y) + 3);
    EXPECT_EQ(s.AimShown, kTrue);
    EXPECT_TRUE(t.table.picked);
    EXPECT_EQ(Label(t), label);
}

// Snooker, reds on: the one red frozen on the top cushion pots nowhere, straight or off the cushions; the
// yellow is not on. The pick is the way out to the red.
TEST(PickAimWayOut, NoBallOnWithARouteShowsTheWayOutToOneAndTheNotice) {
    StandinTable t{"--kind 2 --ball 190,300 --ball 250,88,0x1E1EC8 --ball 222,200,0x28D2F0"};
    PickAim pick;
    t.w.platform.pick = &pick;
    t.w.options.ballOnRules = true;
    t.RestOn(190, 300);
    ASSERT_TRUE(t.table.picked);
    EXPECT_TRUE(pick.order.pick.order.empty());
    ASSERT_EQ(t.table.advice.route.kind, RouteKind::WayOut);
    EXPECT_EQ(Texts(t.w.overlay.drawings), std::vector<std::wstring>{L"解球"});
    EXPECT_EQ(t.w.shell.notice, L"提示：没有进球路线");
    // The yellow, not on, has its grey cross.
    const auto& d = t.w.overlay.drawings;
    EXPECT_EQ(std::count_if(d.begin(), d.end(), [](const Drawing& e) { return e.colour == kPickNotOnGrey; }), 2);
}

// ---- the rules the pick asks ----------------------------------------------------------------------

BallMap Kinds(std::initializer_list<BallKind> kinds) {
    BallMap map;
    map.taken = true;
    double x = 100;
    for (const BallKind k : kinds) {
        MappedBall b{x += 40, 200, 10, k == BallKind::Cue ? 1.0 : 0.0};
        b.kind = k;
        if (k == BallKind::Cue) map.cueBall = int(map.balls.size());
        map.balls.push_back(b);
    }
    return map;
}

// The table after the map's ball `potted` has dropped, the cue ball moved on.
std::vector<MappedBall> After(const BallMap& map, int potted) {
    std::vector<MappedBall> after;
    for (std::size_t i = 0; i < map.balls.size(); ++i)
        if (int(i) != potted) after.push_back(map.balls[i]);
    for (MappedBall& b : after)
        if (b.kind == BallKind::Cue) b.y += 100;
    return after;
}

TEST(PickRulesFor, TheLinesBallOnNowAndWhatTheRulesNameAfterAPot) {
    AimState s;
    s.TableKind = SnookerEnlarged;
    fake::World w;
    BallOnRecord record;
    w.platform.ballOn = &record;
    const BallMap map = Kinds({BallKind::Cue, BallKind::Red, BallKind::Red, BallKind::Yellow, BallKind::Black});
    SeeTableAtRest(record, true, map.balls);
    const PickRules rules = PickRulesFor(s, w.platform, map);
    EXPECT_EQ(rules.game, PickGame::Snooker);
    EXPECT_TRUE(rules.on(BallKind::Red));
    EXPECT_FALSE(rules.on(BallKind::Yellow));
    EXPECT_FALSE(rules.on(BallKind::Cue));
    // A red potted: a colour next, any of them.
    const BallsOn afterRed = rules.next(1, After(map, 1));
    EXPECT_TRUE(afterRed(BallKind::Yellow));
    EXPECT_TRUE(afterRed(BallKind::Black));
    EXPECT_FALSE(afterRed(BallKind::Red));

    // The line says a colour is on (a red went down alone): the colours now, a red after one of them.
    record.colourOn = true;
    const PickRules colour = PickRulesFor(s, w.platform, map);
    EXPECT_TRUE(colour.on(BallKind::Black));
    EXPECT_FALSE(colour.on(BallKind::Red));
    const BallsOn afterBlack = colour.next(4, After(map, 4));
    EXPECT_TRUE(afterBlack(BallKind::Red));
    EXPECT_FALSE(afterBlack(BallKind::Yellow));

    // The last red, then the colours in order.
    const BallMap endgame = Kinds({BallKind::Cue, BallKind::Yellow, BallKind::Green, BallKind::Black});
    BallOnRecord fresh;
    w.platform.ballOn = &fresh;
    const PickRules last = PickRulesFor(s, w.platform, endgame);
    EXPECT_TRUE(last.on(BallKind::Yellow));
    EXPECT_FALSE(last.on(BallKind::Green));
    EXPECT_TRUE(last.next(1, After(endgame, 1))(BallKind::Green));
}

TEST(PickRulesFor, NineBallTheLowestNowAndAfterThePotAndAnUnknownBallCountsAsAny) {
    AimState s;
    s.TableKind = PoolEnlarged;
    fake::World w;
    const BallMap rack = Kinds({BallKind::Cue, BallKind::Pool1, BallKind::Pool2, BallKind::Pool3, BallKind::Pool4,
                                BallKind::Pool5, BallKind::Pool6, BallKind::Pool7, BallKind::Pool8, BallKind::Pool9});
    const PickRules rules = PickRulesFor(s, w.platform, rack);  // no record: the rack tells the game
    EXPECT_EQ(rules.game, PickGame::NineBall);
    EXPECT_TRUE(rules.on(BallKind::Pool1));
    EXPECT_FALSE(rules.on(BallKind::Pool9));
    EXPECT_TRUE(rules.on(BallKind::Unknown));
    const BallsOn next = rules.next(1, After(rack, 1));
    EXPECT_TRUE(next(BallKind::Pool2));
    EXPECT_FALSE(next(BallKind::Pool3));
    // 8-ball before the group is said: any ball but the 8.
    EXPECT_TRUE(IsOn(BallOn{BallOn::What::Any}, PickGame::EightBall, BallKind::Pool12));
    EXPECT_FALSE(IsOn(BallOn{BallOn::What::Any}, PickGame::EightBall, BallKind::Pool8));
    EXPECT_TRUE(IsOn(BallOn{BallOn::What::Stripes}, PickGame::EightBall, BallKind::Pool9));
    EXPECT_FALSE(IsOn(BallOn{BallOn::What::Solids}, PickGame::EightBall, BallKind::Pool9));
}

// Unticked, a trigger on the cue ball does what it did: drawing for drawing, cursor move for cursor move.
TEST(PickAimUnticked, ATriggerOnTheCueBallDoesWhatItDidWithoutThePick) {
    for (const TriggerMode mode : {TriggerMode::Automatic, TriggerMode::RightButton, TriggerMode::HotkeyF2})
        for (const bool wholeTable : {false, true}) {
            auto run = [&](bool withPick) {
                StandinTable t{kTwoBalls};
                PickAim pick;
                if (withPick) t.w.platform.pick = &pick;
                t.w.options.trigger = mode;
                t.w.options.wholeTable = wholeTable;
                t.w.cursor.position = {kCue.x + StandinTable::kAt.x, kCue.y + StandinTable::kAt.y};
                if (mode == TriggerMode::RightButton) OnMouseEvent(t.w.state, t.w.platform, 0, kRightButtonUp);
                if (mode == TriggerMode::HotkeyF2) OnHotkey(t.w.state, t.w.platform, 1);
                TrackerTick(t.w.state, t.w.platform);
                TrackerTick(t.w.state, t.w.platform);
                return std::make_pair(t.w.overlay.drawings, t.w.cursor.moves);
            };
            const auto with = run(true), without = run(false);
            EXPECT_EQ(with.first, without.first) << int(mode) << " " << wholeTable;
            EXPECT_EQ(with.second, without.second) << int(mode) << " " << wholeTable;
        }
}

}  // namespace
}  // namespace qjx
