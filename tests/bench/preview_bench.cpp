// One shot preview, computed and turned into shapes, on the stand-in's enlarged 8/9-ball table with 16
// balls: for cursor positions all round the cue ball (most paths come off cushions before they meet a
// ball), and for one path that comes off three cushions before it meets one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "aim/shot_preview.h"

namespace qjx {
namespace {

// The cushion lines and pockets measured on the stand-in's 1024 x 588 table (ball radius 16).
TableGeometry Table() {
    TableGeometry t;
    t.radius = 16.0;
    const Vec2 pockets[7] = {{}, {72, 95}, {512, 83}, {952, 95}, {72, 520}, {512, 530}, {952, 520}};
    for (int i = 0; i < 7; ++i) t.pockets[i] = pockets[i];
    CushionLines& c = t.cushions;
    c.measured = true;
    c.left = 95;
    c.top = 118;
    c.right = 929;
    c.bottom = 497;
    const double from[6] = {122, 99, 533, 122, 99, 534}, to[6] = {493, 491, 925, 493, 490, 925};
    for (int i = 0; i < 6; ++i) {
        c.straightFrom[i] = from[i];
        c.straightTo[i] = to[i];
    }
    return t;
}

// The cue ball and 15 others: a rack at the right and a few balls about the table.
BallMap Map() {
    BallMap map;
    map.taken = true;
    map.balls.push_back({260, 300, 16, 1.0});
    map.cueBall = 0;
    const double dx = 32.0 * std::sqrt(3.0) / 2.0;
    int n = 0;
    for (int row = 0; row < 5 && n < 10; ++row)
        for (int k = 0; k <= row && n < 10; ++k, ++n)
            map.balls.push_back({700 + row * dx, 300 + (k - row / 2.0) * 32.0, 16, 0.0});
    const Vec2 loose[5] = {{400, 200}, {450, 420}, {180, 450}, {600, 160}, {820, 460}};
    for (const Vec2 b : loose) map.balls.push_back({b.x, b.y, 16, 0.0});
    return map;
}

void BM_PreviewAllRound(benchmark::State& state) {
    const TableGeometry table = Table();
    const BallMap map = Map();
    int i = 0;
    for (auto _ : state) {
        const double a = 2.0 * std::numbers::pi * (i++ % 360) / 360.0;
        const Vec2 at{260 + 100 * std::cos(a), 300 + 100 * std::sin(a)};
        const ShotPreview p = PreviewShot(table, map, at);
        benchmark::DoNotOptimize(PreviewShapes(p, table, std::nullopt));
    }
}
BENCHMARK(BM_PreviewAllRound);

void BM_PreviewThreeCushions(benchmark::State& state) {
    const TableGeometry table = Table();
    BallMap map = Map();
    // Find a direction whose path comes off three cushions before it meets a ball.
    Vec2 aim{};
    for (int d = 0; d < 3600; ++d) {
        const double a = 2.0 * std::numbers::pi * d / 3600.0;
        const Vec2 at{260 + 100 * std::cos(a), 300 + 100 * std::sin(a)};
        const ShotPreview p = PreviewShot(table, map, at);
        if (p.cue.cushions == 3 && p.object.ball >= 0) {
            aim = at;
            break;
        }
    }
    state.counters["found"] = aim.x != 0.0 ? 1 : 0;
    for (auto _ : state) {
        const ShotPreview p = PreviewShot(table, map, aim);
        benchmark::DoNotOptimize(PreviewShapes(p, table, std::nullopt));
    }
}
BENCHMARK(BM_PreviewThreeCushions);

}  // namespace
}  // namespace qjx
