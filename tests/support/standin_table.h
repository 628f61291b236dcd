#pragma once
// The stand-in's table on the fake desktop, recognised by the tracking tick, with the real ball map behind
// the aims.
#include <gtest/gtest.h>

#include "aim/aim_tracker.h"
#include "aim/table_aim.h"
#include "committed_templates.h"
#include "core/notices.h"
#include "fakes.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"
#include "tracking/tracking_tick.h"

namespace qjx {

// The table the stand-in draws for `line` in a window at (100, 50).
struct StandinTable {
    fake::World w;
    TableAim table;
    Notices notices{w.shell};
    static constexpr Point kAt{100, 50};

    explicit StandinTable(const char* line) {
        const Image picture = Show(line);
        w.desktop.Add(4242, L"QQGame-桌Q(2D桌球)角色版", Rect{kAt.x, kAt.y, kAt.x + picture.width, kAt.y + picture.height});
        for (int kind = 1; kind <= 4; ++kind) w.surfaces.templates[kind] = LoadTemplate(kind);
        w.platform.tableAim = &table;
        w.platform.notices = &notices;
        TrackingTick(w.state, w.platform);
    }
    // The game draws the table of `line` (the balls moved, the cue line moved, ...).
    Image Show(const char* line) {
        standin::LaunchOptions o;
        EXPECT_FALSE(standin::ApplyTokens(standin::SplitTokens(line), o));
        const Image picture = standin::RenderTable(o.scene);
        w.desktop.Blit(picture, kAt.x, kAt.y);
        return picture;
    }
    void RestOn(int x, int y) {
        w.cursor.position = {kAt.x + x, kAt.y + y};
        TrackerTick(w.state, w.platform);
    }
};

}  // namespace qjx
