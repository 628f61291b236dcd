// One shot preview, computed and turned into shapes, on the stand-in's enlarged 8/9-ball table with 16
// balls: for cursor positions all round the cue ball (most paths come off cushions before they meet a
// ball), and for one path that comes off three cushions before it meets one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "aim/shot_preview.h"
#include "bench_table.h"

namespace qjx {
namespace {

using bench::Map;
using bench::Table;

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
