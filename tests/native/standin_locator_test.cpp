// The stand-in's pictures as the program sees them: the tracking tick recognises each table and the ball
// locator finds every ball centre, with the committed templates, in automatic mode (the strictest).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "aim/ball_locator.h"
#include "table/templates.h"
#include "committed_templates.h"
#include "fakes.h"
#include "standin/render/table_render.h"
#include "tracking/tracking_tick.h"

namespace qjx::standin {
namespace {

constexpr wchar_t kTitle[] = L"QQGame-桌Q(2D桌球)角色版";
// Top-left corner of the window on the fake desktop. Cursor positions and found centres are screen
// coordinates and carry this offset, while pockets are compared without it because they are
// relative to the window.
constexpr Point kAt{100, 50};

// The picture and the registered window share one rectangle, so pixels read from the desktop and
// bounds read from the window agree. Templates go into slots 1 to 4, matching the kind numbers.
struct Game {
    fake::World w;

    explicit Game(const Scene& scene) {
        const Image picture = RenderTable(scene);
        w.desktop.Blit(picture, kAt.x, kAt.y);
        w.desktop.Add(4242, kTitle, Rect{kAt.x, kAt.y, kAt.x + picture.width, kAt.y + picture.height});
        for (int kind = 1; kind <= 4; ++kind) w.surfaces.templates[kind] = LoadTemplate(kind);
        w.options.trigger = TriggerMode::Automatic;  // automatic: the size check applies
    }

};

TEST(StandinAsSeen, EachTableIsRecognisedWithItsPockets) {
    // Indexed by kind, which starts at 1, so the first entry is a placeholder.
    const wchar_t* status[5] = {L"", L"状态：斯诺克原始窗口", L"状态：斯诺克放大窗口", L"状态：8,9球原始窗口",
                                L"状态：8,9球放大窗口"};
    for (int kind = 1; kind <= 4; ++kind) {
        Game g(Scene{kind, Cloth::Green, std::nullopt, {}});
        TrackingTick(g.w.state, g.w.platform);
        EXPECT_EQ(g.w.state.TableKind, kind);
        EXPECT_EQ(g.w.shell.status, status[kind]);
        const TableLayout& t = LayoutOf(kind);
        // The state numbers pockets from 1: 1 to 3 are the top row from left to right, 4 to 6 the
        // bottom row. For i = 2 the checks read top pocket 3 and bottom pocket 6.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(g.w.state.PocketX[1 + i], t.pocketX[i]);
            EXPECT_EQ(g.w.state.PocketY[1 + i], t.pocketTopY[i]);
            EXPECT_EQ(g.w.state.PocketY[4 + i], t.pocketBottomY[i]);
        }
    }
}

TEST(StandinAsSeen, OtherClothsWarnOrAreUnknown) {
    for (int kind = 1; kind <= 4; ++kind) {
        // A fresh Game for each cloth starts the warning count again, so the 0 expected for the
        // unknown cloth cannot be hidden by the warning raised here.
        Game nonGreen(Scene{kind, Cloth::NonGreen, std::nullopt, {}});
        TrackingTick(nonGreen.w.state, nonGreen.w.platform);
        EXPECT_EQ(nonGreen.w.shell.warnings, 1) << kind;
        EXPECT_EQ(nonGreen.w.state.TableKind, NoTable) << kind;

        Game unknown(Scene{kind, Cloth::Unknown, std::nullopt, {}});
        TrackingTick(unknown.w.state, unknown.w.platform);
        EXPECT_EQ(unknown.w.state.TableKind, UnknownTable) << kind;
        EXPECT_EQ(unknown.w.shell.status, L"状态：未知类型。") << kind;
        EXPECT_EQ(unknown.w.shell.warnings, 0) << kind;
    }
}

TEST(StandinAsSeen, EveryBallIsFoundAtItsCentreFromAnyOfItsPixels) {
    const Point balls[5] = {{}, {250, 200}, {600, 350}, {420, 260}, {700, 300}};
    for (int kind = 1; kind <= 4; ++kind) {
        const Point b = balls[kind];
        Game g(Scene{kind, Cloth::Green, std::nullopt, {{b.x, b.y, std::nullopt}}});
        TrackingTick(g.w.state, g.w.platform);
        ASSERT_EQ(g.w.state.TableKind, kind);
        // Cutting the fraction and taking one more pixel off keeps the cursor inside the disc: a
        // radius of 10.2 gives a reach of 9, and 16.0 gives 15.
        const int reach = int(LayoutOf(kind).ballRadius) - 1;
        for (int dy = -reach; dy <= reach; dy += 3) {
            for (int dx = -reach; dx <= reach; dx += 3) {
                // The two loops walk a square, whose corners lie outside the disc. With a reach of
                // 9, offset 9,9 gives 162 against 81 and is skipped.
                if (dx * dx + dy * dy > reach * reach) continue;
                const Point cursor{kAt.x + b.x + dx, kAt.y + b.y + dy};
                // One state serves all offsets, so a result must not depend on where the cursor
                // was in the previous call.
                const Point found = LocateBall(g.w.state, g.w.platform, cursor);
                EXPECT_TRUE(g.w.state.BallFound) << "kind " << kind << " offset " << dx << "," << dy
                                                 << " radius " << g.w.state.BallRadius;
                EXPECT_EQ(found, (Point{kAt.x + b.x, kAt.y + b.y})) << "kind " << kind << " offset " << dx << "," << dy;
            }
        }
        // Bare cloth beside it is no ball.
        LocateBall(g.w.state, g.w.platform, Point{kAt.x + b.x + 40, kAt.y + b.y});
        // The loop left BallFound true, so this also proves that a failed search resets it. An
        // offset of 40 clears even the largest disc, of radius 16.
        EXPECT_FALSE(g.w.state.BallFound) << kind;
    }
}

}  // namespace
}  // namespace qjx::standin
