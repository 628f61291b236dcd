// The whole-table advice for one object ball on the benchmarks' table of 16 balls: when a pocket is open
// straight (no route is looked for); with the cue ball snookered behind three balls, when a kick is found
// and when only the way out is left; and when nothing pots and no way out exists either, so that every
// route is tried to its end.
#include <benchmark/benchmark.h>

#include "aim/shot_advice.h"
#include "bench_table.h"

namespace qjx {
namespace {

struct Scene {
    BallMap map = bench::Map();
    TableGeometry table = bench::Table();
    Vec2 object;

    explicit Scene(int objectBall) : object{map.balls[std::size_t(objectBall)].x, map.balls[std::size_t(objectBall)].y} {}
    ShotAdvice Advise() const { return AdviseShot(map, object, table.pockets, table.radius, table.cushions); }
};

void Run(benchmark::State& state, const Scene& scene) {
    const ShotAdvice first = scene.Advise();
    state.counters["chosen"] = first.chosen;
    state.counters["route"] = double(int(first.route.kind));
    state.counters["cushions"] = first.route.cushions;
    for (auto _ : state) benchmark::DoNotOptimize(scene.Advise());
}

void BM_AdviceOpenPocket(benchmark::State& state) {
    Run(state, Scene(12));  // the loose ball at (450, 420), into the bottom middle pocket
}
BENCHMARK(BM_AdviceOpenPocket)->Unit(benchmark::kMicrosecond);

// Three balls in a row below and right of the cue ball.
Scene Snookered(int objectBall) {
    Scene scene(objectBall);
    scene.map.balls[11] = {300, 330, 16, 0.0};
    scene.map.balls[14] = {316, 358, 16, 0.0};
    scene.map.balls[13] = {332, 386, 16, 0.0};
    return scene;
}

void BM_AdviceKick(benchmark::State& state) {
    Run(state, Snookered(12));  // the ball at (450, 420) again: off one cushion into the middle pocket
}
BENCHMARK(BM_AdviceKick)->Unit(benchmark::kMicrosecond);

void BM_AdviceWayOut(benchmark::State& state) {
    Run(state, Snookered(15));  // the ball at (820, 460): nothing pots, off two cushions to hit it
}
BENCHMARK(BM_AdviceWayOut)->Unit(benchmark::kMicrosecond);

void BM_AdviceNothingAtAll(benchmark::State& state) {
    Run(state, Scene(5));  // inside the rack: every way out of it and into it is shut
}
BENCHMARK(BM_AdviceNothingAtAll)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qjx
