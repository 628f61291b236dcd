// Aims on balls drawn as a game's sprites (shaded, a highlight, edges blended with the cloth, fractional
// centres) with soft shadows beside them, at 100 % and stretched to 150 %: the whole-table aim, a kick, the
// way out, the preview and the aim taken from the preview's map put the cursor where the balls' true
// centres put it, give or take a pixel on each axis; the live map comes to rest as on flat balls and a
// ball moving with its shadow is that ball moving.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

#include "aim/aim_solver.h"
#include "aim/aim_tracker.h"
#include "aim/ball_locator.h"
#include "aim/live_preview.h"
#include "aim/locator_radius.h"
#include "aim/table_aim.h"
#include "committed_templates.h"
#include "core/notices.h"
#include "fakes.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"
#include "table/templates.h"
#include "tracking/tracking_tick.h"

namespace qjx {
namespace {

// The stand-in's bare table stretched as the window is, cut to its saved picture's size.
class StretchedPictures : public ScaledTables {
public:
    std::shared_ptr<const Image> Find(int kind, int width, int height) override {
        const auto key = std::tuple{kind, width, height};
        auto it = pictures_.find(key);
        if (it != pictures_.end()) return it->second;
        const auto size = ScaledTemplateSize(kind, width, height);
        if (!size) return nullptr;
        int percent = 100;
        for (int p = 101; p <= 400; ++p)
            if (standin::StretchedSide(standin::LayoutOf(kind).windowWidth, p) == width) percent = p;
        const Image full = standin::RenderStretched(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {}}, percent);
        auto out = std::make_shared<Image>(size->width, size->height);
        std::copy(full.pixels.begin(), full.pixels.begin() + std::ptrdiff_t(size->width) * size->height, out->pixels.begin());
        return pictures_[key] = out;
    }

private:
    std::map<std::tuple<int, int, int>, std::shared_ptr<const Image>> pictures_;
};

// The stand-in's sprite table of `line` in a window at (30, 20), stretched by `percent`, recognised.
struct SpriteTable {
    fake::World w;
    TableAim table;
    Notices notices{w.shell};
    LivePreview lp;
    StretchedPictures pictures;
    standin::Scene scene;
    int percent;
    static constexpr Point kAt{30, 20};

    SpriteTable(const std::string& line, int scalePercent) : percent(scalePercent) {
        Show(line);
        const Image picture = standin::RenderStretched(scene, percent);
        w.desktop.Add(4242, L"QQGame-桌Q(2D桌球)角色版", Rect{kAt.x, kAt.y, kAt.x + picture.width, kAt.y + picture.height});
        for (int kind = 1; kind <= 4; ++kind) w.surfaces.templates[kind] = LoadTemplate(kind);
        w.surfaces.scaledTables = &pictures;
        w.platform.tableAim = &table;
        w.platform.notices = &notices;
        w.platform.preview = &lp;
        w.options.wholeTable = true;
        w.options.trigger = TriggerMode::RightButton;
        TrackingTick(w.state, w.platform);
    }
    void Show(const std::string& line) {
        standin::LaunchOptions o;
        EXPECT_EQ(standin::ApplyTokens(standin::SplitTokens(line), o), std::nullopt) << line;
        scene = o.scene;
        const Image picture = standin::RenderStretched(scene, percent);
        if (w.desktop.screen.width < kAt.x + picture.width + 40)
            w.desktop.screen = Image(kAt.x + picture.width + 40, kAt.y + picture.height + 40, 0x000000);
        w.desktop.Blit(picture, kAt.x, kAt.y);
    }
    double Physical(double logical) const { return (logical + 0.5) * percent / 100.0 - 0.5; }
    // The map the true centres make: every ball of the scene where it really is, the first the cue ball.
    BallMap TrueMap() const {
        BallMap map;
        map.taken = true;
        for (const standin::Ball& b : scene.balls) {
            MappedBall m;
            m.x = Physical(standin::CentreX(b));
            m.y = Physical(standin::CentreY(b));
            m.radius = ScaledBallRadius(w.state, w.state.TableKind);
            map.balls.push_back(m);
        }
        map.cueBall = 0;
        return map;
    }
    // The cursor a little off the centre of ball i, on the screen.
    Point OnBall(std::size_t i) const {
        const standin::Ball& b = scene.balls[i];
        return {kAt.x + int(std::lround(Physical(standin::CentreX(b)))) + 1,
                kAt.y + int(std::lround(Physical(standin::CentreY(b)))) - 1};
    }
    // The preview taken as resting on `map`, as if it had watched the table settle there.
    void RestOn(const BallMap& map) {
        const std::shared_ptr<const Image> bare = BareTable(w.state, w.surfaces);
        ASSERT_TRUE(bare);
        w.options.shotPreview = true;
        lp.atRest = true;
        lp.map = map;
        lp.kind = w.state.TableKind;
        lp.copyRect = Rect{w.state.GameLeft, w.state.GameTop, w.state.GameLeft + bare->width, w.state.GameTop + bare->height};
        lp.table.radius = ScaledBallRadius(w.state, w.state.TableKind);
        for (int i = 1; i < kTargets; ++i) lp.table.pockets[i] = {double(w.state.PocketX[i]), double(w.state.PocketY[i])};
        lp.table.cushions = MeasureCushions(*bare, PocketsRect(w.state), lp.table.radius);
    }
    void PreviewTicks(int n) {
        for (int i = 0; i < n; ++i) {
            TrackerTick(w.state, w.platform);
            PreviewTick(w.state, w.platform, lp);
        }
    }
};

// The kinds of shot: the object ball's nearest pocket blocked, a kick off the top cushion, a snookered cue
// ball's way out off the left cushion; the object ball is ball 1.
struct Shot {
    const char* what;
    const char* balls;
};
const Shot kShots[] = {
    {"the open pocket", "--ball 420.3,140.6 --ball 470.55,230.2,0x2323D2 --ball 490.4,160.7,0x1EC8F5"},
    {"a kick", "--ball 300.2,300.7 --ball 512.6,440.3,0x2323D2 --ball 512.25,250.5,0x1EC8F5 --ball 406.5,354.2,0x1EC8F5"},
    {"the way out", "--ball 150.4,300.3 --ball 200.7,118.4,0x2323D2 --ball 175.2,209.6,0x1EC8F5"},
};
const char* const kShadows[] = {"--shadow 4,0", "--shadow -2.82,2.82,60", "--shadow 0,-4,85", "--shadow -2.82,-2.82"};

std::string Line(const Shot& shot, const char* shadow) {
    return std::string("--kind 4 --sprite ") + shadow + " " + shot.balls;
}

std::string Off(Point got, Point want) {
    if (std::abs(got.x - want.x) <= 1 && std::abs(got.y - want.y) <= 1) return "";
    std::ostringstream out;
    out << "cursor (" << got.x << ", " << got.y << "), the true centres give (" << want.x << ", " << want.y << ")";
    return out.str();
}

// Where the aim on ball 1 puts the cursor when the table's map is the true one.
Point TruePoint(const std::string& line, int percent, TriggerMode trigger) {
    SpriteTable t(line, percent);
    t.w.options.trigger = trigger;
    t.RestOn(t.TrueMap());
    t.w.cursor.position = t.OnBall(1);
    ComputeAim(t.w.state, t.w.platform);
    EXPECT_TRUE(t.table.shown) << line;
    return t.w.cursor.position;
}

TEST(SpriteAim, TheWholeTableAimKickAndWayOutLandWhereTheTrueCentresPutThem) {
    for (const Shot& shot : kShots)
        for (const char* shadow : kShadows)
            for (const int percent : {100, 150}) {
                const std::string line = Line(shot, shadow);
                SCOPED_TRACE(testing::Message() << shot.what << ", " << shadow << " at " << percent << " %");
                const Point want = TruePoint(line, percent, TriggerMode::RightButton);
                SpriteTable t(line, percent);
                ASSERT_EQ(t.w.state.TableKind, 4);
                t.w.cursor.position = t.OnBall(1);
                ComputeAim(t.w.state, t.w.platform);
                ASSERT_TRUE(t.table.shown);
                EXPECT_EQ(Off(t.w.cursor.position, want), "");
            }
}

// Resting on a sprite in the automatic mode: the ball is the map's, so its blended edge never fails the
// locator's size check, and the aim lands as the right button's does.
TEST(SpriteAim, TheAutomaticModeAimsAtARestingCursorsSprite) {
    for (const Shot& shot : kShots)
        for (const int percent : {100, 150}) {
            const std::string line = Line(shot, kShadows[0]);
            SCOPED_TRACE(testing::Message() << shot.what << " at " << percent << " %");
            const Point want = TruePoint(line, percent, TriggerMode::Automatic);
            SpriteTable t(line, percent);
            t.w.options.trigger = TriggerMode::Automatic;
            t.w.cursor.position = t.OnBall(1);
            TrackerTick(t.w.state, t.w.platform);
            ASSERT_EQ(t.w.state.AimShown, kTrue);
            ASSERT_TRUE(t.table.shown);
            EXPECT_EQ(Off(t.w.cursor.position, want), "");
            EXPECT_EQ(t.table.tableCopies, 1) << "one copy of the table for the aim and its ball";
            // Resting on: re-aims, no new copy; resting on the cue ball aims at nothing.
            for (int i = 0; i < 3; ++i) TrackerTick(t.w.state, t.w.platform);
            EXPECT_EQ(t.table.tableCopies, 1);
            ClearAim(t.w.state, t.w.platform);
            t.w.cursor.position = t.OnBall(0);
            for (int i = 0; i < 3; ++i) TrackerTick(t.w.state, t.w.platform);
            EXPECT_EQ(t.w.state.AimShown, kFalse);
            EXPECT_EQ(t.table.tableCopies, 2);
        }
    // Unticked, the automatic mode is as it always was: the locator and its size check.
    SpriteTable off(Line(kShots[0], kShadows[0]), 100);
    off.w.options.wholeTable = false;
    off.w.options.trigger = TriggerMode::Automatic;
    off.w.cursor.position = off.OnBall(1);
    TrackerTick(off.w.state, off.w.platform);
    EXPECT_EQ(off.table.tableCopies, 0);
}

// The preview watches the sprite table settle and maps it within half a pixel of the true centres, and the
// aim taken from its map lands where theirs does.
TEST(SpriteAim, ThePreviewAndTheAimFromItsMap) {
    for (const Shot& shot : kShots)
        for (const char* shadow : {kShadows[1], kShadows[2]})
            for (const int percent : {100, 150}) {
                const std::string line = Line(shot, shadow);
                SCOPED_TRACE(testing::Message() << shot.what << ", " << shadow << " at " << percent << " %");
                const Point want = TruePoint(line, percent, TriggerMode::RightButton);
                SpriteTable t(line, percent);
                t.w.options.shotPreview = true;
                t.w.cursor.position = t.OnBall(1);
                t.PreviewTicks(2);
                ASSERT_TRUE(t.lp.atRest);
                const BallMap truth = t.TrueMap();
                ASSERT_EQ(t.lp.map.balls.size(), truth.balls.size());
                for (const MappedBall& m : truth.balls) {
                    bool near = false;
                    for (const MappedBall& b : t.lp.map.balls) near |= std::abs(b.x - m.x) <= 0.5 && std::abs(b.y - m.y) <= 0.5;
                    EXPECT_TRUE(near) << "a ball at (" << m.x << ", " << m.y << ")";
                }
                EXPECT_FALSE(t.w.overlay.preview.empty()) << "the preview is drawn";
                // The aim from the preview's map: no copy of its own.
                const int copies = t.table.tableCopies;
                ComputeAim(t.w.state, t.w.platform);
                ASSERT_TRUE(t.table.shown);
                EXPECT_EQ(t.table.tableCopies, copies);
                EXPECT_EQ(Off(t.w.cursor.position, want), "");
            }
}

// A ball moving with its shadow is that ball moving: the preview goes, and comes back once the table rests
// again, on the ball's new place; shadows never make a resting table look as if it moved.
TEST(SpriteAim, TheLiveMapRestsAndSeesABallMoveWithItsShadow) {
    for (const int percent : {100, 150}) {
        SCOPED_TRACE(percent);
        const std::string before = "--kind 4 --sprite --shadow 2.82,2.82 --ball 512.3,420.6 --ball 512.5,300.2,0x2323D2";
        const std::string after = "--kind 4 --sprite --shadow 2.82,2.82 --ball 420.7,330.1 --ball 512.5,300.2,0x2323D2";
        SpriteTable t(before, percent);
        t.w.options.shotPreview = true;
        t.w.cursor.position = t.OnBall(1);
        t.PreviewTicks(2);
        ASSERT_TRUE(t.lp.atRest);
        const long movements = t.lp.movements;
        t.PreviewTicks(2 * kWholeTableCheckTicks);
        EXPECT_TRUE(t.lp.atRest) << "a resting table with shadows stays at rest";
        EXPECT_EQ(t.lp.movements, movements);
        t.Show(after);
        t.PreviewTicks(1);
        EXPECT_FALSE(t.lp.atRest) << "the cue ball moved with its shadow";
        EXPECT_TRUE(t.w.overlay.preview.empty());
        t.PreviewTicks(2);
        ASSERT_TRUE(t.lp.atRest);
        ASSERT_GE(t.lp.map.cueBall, 0);
        const MappedBall& cue = t.lp.map.balls[std::size_t(t.lp.map.cueBall)];
        EXPECT_NEAR(cue.x, t.Physical(420.7), 0.5);
        EXPECT_NEAR(cue.y, t.Physical(330.1), 0.5);
        EXPECT_EQ(cue.kind, BallKind::Cue);
    }
}

}  // namespace
}  // namespace qjx
