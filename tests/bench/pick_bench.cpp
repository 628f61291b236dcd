// The whole pick, routes and places included, with the cue ball and 21 snooker balls: the opening rack
// with a red on; reds spread over the table with a red on and with a colour on (six candidates, fifteen
// reds for the next shot); the reds on a loose grid where most of them pot; and the slowest of a few
// hundred spread tables.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "aim/shot_pick.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

// The stand-in's table of `kind` as its bare picture measures.
TableGeometry StandInTable(int kind) {
    const standin::TableLayout& l = standin::LayoutOf(kind);
    TableGeometry t;
    t.radius = l.ballRadius;
    for (int i = 0; i < 3; ++i) {
        t.pockets[1 + i] = {double(l.pocketX[i]), double(l.pocketTopY[i])};
        t.pockets[4 + i] = {double(l.pocketX[i]), double(l.pocketBottomY[i])};
    }
    const Rect pockets{l.pocketX[0], l.pocketTopY[0], l.pocketX[2], l.pocketBottomY[0]};
    t.cushions = MeasureCushions(standin::RenderTemplate(kind), pockets, l.ballRadius);
    return t;
}

void Add(BallMap& map, Vec2 at, BallKind kind, double radius) {
    MappedBall b{at.x, at.y, radius, kind == BallKind::Cue ? 1.0 : 0.0};
    b.kind = kind;
    map.balls.push_back(b);
}

constexpr BallKind kColours[6] = {BallKind::Yellow, BallKind::Green, BallKind::Brown,
                                  BallKind::Blue,   BallKind::Pink,  BallKind::Black};

// The opening: the reds racked behind the pink, the colours on their spots, the cue ball in the D.
BallMap Opening(const TableGeometry& t) {
    const double r = t.radius, left = t.pockets[1].x, right = t.pockets[3].x;
    const double midY = 0.5 * (t.pockets[1].y + t.pockets[4].y), length = right - left;
    BallMap map;
    map.taken = true;
    map.cueBall = 0;
    const double baulk = left + 0.2 * length, d = 0.08 * length;
    Add(map, {baulk - 0.5 * d, midY + 0.4 * d}, BallKind::Cue, r);
    const double pink = left + 0.75 * length;
    for (int row = 0, n = 0; row < 5; ++row)
        for (int k = 0; k <= row; ++k, ++n)
            Add(map, {pink + 2.2 * r + row * r * std::sqrt(3.0), midY + (k - row / 2.0) * 2.0 * r}, BallKind::Red, r);
    const Vec2 spots[6] = {{baulk, midY + d}, {baulk, midY - d}, {baulk, midY}, {left + 0.5 * length, midY}, {pink, midY},
                           {left + 0.91 * length, midY}};
    for (int i = 0; i < 6; ++i) Add(map, spots[i], kColours[i], r);
    return map;
}

// Fifteen reds and the six colours anywhere on the cloth, no two touching.
BallMap Spread(const TableGeometry& t, unsigned seed) {
    std::mt19937 random(seed);
    const double r = t.radius;
    std::uniform_real_distribution<double> x(t.cushions.left + r, t.cushions.right - r);
    std::uniform_real_distribution<double> y(t.cushions.top + r, t.cushions.bottom - r);
    BallMap map;
    map.taken = true;
    map.cueBall = 0;
    auto place = [&](BallKind kind) {
        for (;;) {
            const Vec2 at{x(random), y(random)};
            if (std::all_of(map.balls.begin(), map.balls.end(),
                            [&](const MappedBall& b) { return std::hypot(b.x - at.x, b.y - at.y) > 2.2 * r; })) {
                Add(map, at, kind, r);
                return;
            }
        }
    };
    place(BallKind::Cue);
    for (int i = 0; i < 15; ++i) place(BallKind::Red);
    for (const BallKind k : kColours) place(k);
    return map;
}

// The colours on their spots, the reds on a loose grid of three rows between the blue and the pink, wide
// enough apart that most of them pot: the most candidates and next shots a snooker table holds.
BallMap LooseGrid(const TableGeometry& t) {
    BallMap map = Opening(t);
    const double r = t.radius, left = t.pockets[1].x, length = t.pockets[3].x - left;
    const double midY = 0.5 * (t.pockets[1].y + t.pockets[4].y), height = t.pockets[4].y - t.pockets[1].y;
    int n = 1;
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 5; ++k, ++n) {
            map.balls[std::size_t(n)].x = left + (0.56 + 0.035 * k) * length + (row % 2) * r;
            map.balls[std::size_t(n)].y = midY + (row - 1) * 0.3 * height;
        }
    return map;
}

PickRules Rules(bool colourOn) {
    PickRules rules;
    rules.on = [colourOn](BallKind k) { return colourOn ? IsSnookerColour(k) : k == BallKind::Red; };
    rules.next = [colourOn](int, const std::vector<MappedBall>&) -> BallsOn {
        return [colourOn](BallKind k) { return colourOn ? k == BallKind::Red : IsSnookerColour(k); };
    };
    return rules;
}

void Run(benchmark::State& state, const BallMap& map, const TableGeometry& t, bool colourOn) {
    const PickRules rules = Rules(colourOn);
    const ColourSpots spots;
    const ShotPick first = PickShot(map, t, rules, spots);
    state.counters["candidates"] = double(first.order.size());
    state.counters["wayOut"] = first.wayOutBall >= 0 ? 1 : 0;
    for (auto _ : state) benchmark::DoNotOptimize(PickShot(map, t, rules, spots));
}

// The stand-in's snooker tables, normal and enlarged, and a snooker set on its enlarged 8/9-ball table,
// whose wider corner mouths leave more pots open.
void BM_PickOpening(benchmark::State& state) {
    const TableGeometry t = StandInTable(int(state.range(0)));
    Run(state, Opening(t), t, false);
}
BENCHMARK(BM_PickOpening)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PickSpreadRedOn(benchmark::State& state) {
    const TableGeometry t = StandInTable(int(state.range(0)));
    Run(state, Spread(t, 1), t, false);
}
BENCHMARK(BM_PickSpreadRedOn)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PickSpreadColourOn(benchmark::State& state) {
    const TableGeometry t = StandInTable(int(state.range(0)));
    Run(state, Spread(t, 1), t, true);
}
BENCHMARK(BM_PickSpreadColourOn)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_PickLooseGrid(benchmark::State& state) {
    const TableGeometry t = StandInTable(int(state.range(0)));
    Run(state, LooseGrid(t), t, state.range(1) != 0);
}
BENCHMARK(BM_PickLooseGrid)->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

// The slowest of 300 spread tables, each timed once with a red on and once with a colour on.
void BM_PickSlowestSpread(benchmark::State& state) {
    const TableGeometry t = StandInTable(int(state.range(0)));
    unsigned worstSeed = 1;
    bool worstColour = false;
    double worst = 0.0;
    for (unsigned seed = 1; seed <= 300; ++seed)
        for (const bool colour : {false, true}) {
            const BallMap map = Spread(t, seed);
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(PickShot(map, t, Rules(colour), ColourSpots{}));
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (took > worst) worst = took, worstSeed = seed, worstColour = colour;
        }
    state.counters["seed"] = worstSeed;
    state.counters["colourOn"] = worstColour ? 1 : 0;
    Run(state, Spread(t, worstSeed), t, worstColour);
}
BENCHMARK(BM_PickSlowestSpread)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace qjx
