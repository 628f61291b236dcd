// What the ball on adds to a tracker tick: a rest of a full snooker table (22 balls) read into the record,
// once as the same rest seen again (every tick while the table rests) and once as a shot that potted a red.
#include <benchmark/benchmark.h>

#include <vector>

#include "aim/ball_on.h"

namespace qjx {
namespace {

std::vector<MappedBall> FullSnookerTable() {
    std::vector<MappedBall> balls;
    auto put = [&](double x, double y, BallKind kind) {
        MappedBall b;
        b.x = x;
        b.y = y;
        b.radius = 13.2;
        b.kind = kind;
        balls.push_back(b);
    };
    put(300.0, 450.0, BallKind::Cue);
    for (int i = 0; i < 15; ++i) put(700.0 + 27.0 * (i % 5), 250.0 + 27.0 * (i / 5), BallKind::Red);
    for (int c = 0; c < 6; ++c) put(250.0 + 100.0 * c, 200.0, BallKind(int(BallKind::Yellow) + c));
    return balls;
}

void BM_SameRestAgain(benchmark::State& state) {
    const std::vector<MappedBall> table = FullSnookerTable();
    BallOnRecord record;
    SeeTableAtRest(record, true, table);
    for (auto _ : state) {
        SeeTableAtRest(record, true, table);
        benchmark::DoNotOptimize(CurrentBallOn(record));
    }
}
BENCHMARK(BM_SameRestAgain);

void BM_AShotThatPottedARed(benchmark::State& state) {
    const std::vector<MappedBall> before = FullSnookerTable();
    std::vector<MappedBall> after = before;
    after[0].x += 40.0;           // the cue ball played
    after.erase(after.begin() + 1);  // a red gone
    for (auto _ : state) {
        BallOnRecord record;
        SeeTableAtRest(record, true, before);
        SeeTableAtRest(record, true, after);
        benchmark::DoNotOptimize(CurrentBallOn(record));
    }
}
BENCHMARK(BM_AShotThatPottedARed);

}  // namespace
}  // namespace qjx
