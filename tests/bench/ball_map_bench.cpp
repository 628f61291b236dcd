// One ball map of a full table: sixteen balls (a touching group among them, the cue line drawn) on the
// enlarged 8/9-ball table (1024 x 588), the normal snooker table (800 x 462) and the enlarged 8/9-ball
// table stretched to 150 % (1536 x 882), single-threaded; a dialog over the enlarged table; and twenty-two
// balls drawn as sprites with shadows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "aim/ball_map.h"
#include "core/display_scale.h"
#include "standin/render/play_script.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

struct Table {
    Image copy, bare;
    Rect area;
    double radius = 0.0;
    int kind = 0;
};

Image Top(const Image& window, int height) {
    Image out(window.width, height);
    std::copy(window.pixels.begin(), window.pixels.begin() + std::ptrdiff_t(window.width) * height, out.pixels.begin());
    return out;
}

// The scene's window stretched by `percent`, its bare table and the area balls are looked for in.
Table Shown(const standin::Scene& scene, int percent) {
    const int kind = scene.kind;
    const standin::TableLayout& t = standin::LayoutOf(kind);
    const int height = standin::StretchedSide(t.rail.bottom, percent);
    Table table;
    table.kind = kind;
    table.copy = Top(standin::RenderStretched(scene, percent), height);
    table.bare = Top(standin::RenderStretched(standin::Scene{kind, standin::Cloth::Green, std::nullopt, {}}, percent), height);
    table.radius = t.ballRadius * percent / 100.0;
    const int r = int(std::ceil(table.radius));
    table.area = {int(ToPhysical(t.pocketX[0], percent)) - r, int(ToPhysical(t.pocketTopY[1], percent)) - r,
                  int(ToPhysical(t.pocketX[2], percent)) + r + 1, int(ToPhysical(t.pocketBottomY[1], percent)) + r + 1};
    return table;
}

Table Sixteen(int kind, int percent) {
    const standin::TableLayout& t = standin::LayoutOf(kind);
    const Rect s = standin::PlaySurface(kind);
    const int d = int(std::floor(2.0 * t.ballRadius)) + 1;
    standin::Scene scene{kind, standin::Cloth::Green, std::nullopt, {}};
    // A group of three touching, the rest spread over the cloth on a loose grid.
    scene.balls = {{s.left + 40, s.top + 40, standin::kWhiteBallColour},
                   {s.left + 300, s.top + 200, std::nullopt},
                   {s.left + 300 + d, s.top + 200, std::nullopt},
                   {s.left + 300 + d / 2, s.top + 200 - d, std::nullopt}};
    for (int i = 0; int(scene.balls.size()) < 16; ++i)
        scene.balls.push_back({s.left + 60 + (i % 5) * (s.Width() - 120) / 4, s.top + 90 + (i / 5) * (s.Height() - 120) / 3,
                               std::nullopt, i % 3 == 0});
    scene.cueTarget = Point{s.left + 240, s.top + 200};
    return Shown(scene, percent);
}

void Run(benchmark::State& st, const Table& t) {
    std::size_t found = 0;
    for (auto _ : st) {
        const BallMap map = MapBalls(t.copy, {0, 0}, t.bare, t.area, t.radius, t.kind);
        found = map.balls.size();
        benchmark::DoNotOptimize(map.balls.data());
    }
    st.counters["balls"] = double(found);
}

void MapTable(benchmark::State& st, int kind, int percent) { Run(st, Sixteen(kind, percent)); }

// Twenty-two balls drawn as a game's sprites (shaded, a highlight, blended edges, fractional centres),
// each with a soft shadow to the lower right: a snooker rack's worth, a group of three touching, one the
// colour of shadowed cloth.
Table TwentyTwoSprites(int kind, int percent) {
    const standin::TableLayout& t = standin::LayoutOf(kind);
    const Rect s = standin::PlaySurface(kind);
    const double d = 2.0 * t.ballRadius + 0.1;
    standin::Scene scene{kind, standin::Cloth::Green, std::nullopt, {}};
    scene.style = standin::BallStyle::Sprite;
    scene.shadow = standin::Shadow{2.8, 2.8};
    auto at = [](double x, double y, std::optional<Colour> colour = std::nullopt) {
        standin::Ball b;
        b.x = int(std::floor(x));
        b.y = int(std::floor(y));
        b.fx = x - b.x;
        b.fy = y - b.y;
        b.colour = colour;
        return b;
    };
    scene.balls = {at(s.left + 40.3, s.top + 40.6), at(s.left + 300.2, s.top + 200.7), at(s.left + 300.2 + d, s.top + 200.7),
                   at(s.left + 300.2 + d / 2, s.top + 200.7 - d * 0.866), at(s.left + 420.5, s.top + 60.5, 0x287A24)};
    for (int i = 0; int(scene.balls.size()) < 22; ++i)
        scene.balls.push_back(at(s.left + 60.25 + (i % 6) * (s.Width() - 120) / 5.0, s.top + 90.75 + (i / 6) * (s.Height() - 120) / 3.0));
    return Shown(scene, percent);
}
void BM_BallMap_sprites22_1024x587(benchmark::State& st) { Run(st, TwentyTwoSprites(2, 100)); }
void BM_BallMap_sprites22_800x462(benchmark::State& st) { Run(st, TwentyTwoSprites(1, 100)); }
void BM_BallMap_sprites22_1024x588_at150(benchmark::State& st) { Run(st, TwentyTwoSprites(4, 150)); }
BENCHMARK(BM_BallMap_sprites22_1024x587)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallMap_sprites22_800x462)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallMap_sprites22_1024x588_at150)->Unit(benchmark::kMicrosecond);

// The worst case: a white dialog box over most of the table (no balls in it are found).
void BM_BallMap_1024x588_dialog(benchmark::State& st) {
    Table t = Sixteen(4, 100);
    for (int y = t.area.top + 40; y < t.area.bottom - 40; ++y)
        for (int x = t.area.left + 60; x < t.area.right - 60; ++x) t.copy.At(x, y) = 0xF0F0F0;
    Run(st, t);
}

void BM_BallMap_1024x588(benchmark::State& st) { MapTable(st, 4, 100); }
void BM_BallMap_800x462(benchmark::State& st) { MapTable(st, 1, 100); }
void BM_BallMap_1024x588_at150(benchmark::State& st) { MapTable(st, 4, 150); }
BENCHMARK(BM_BallMap_1024x588)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallMap_800x462)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallMap_1024x588_at150)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BallMap_1024x588_dialog)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qjx
