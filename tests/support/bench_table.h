#pragma once
// The stand-in's enlarged 8/9-ball table as its bare picture measures (1024 x 588, ball radius 16), with
// 16 balls on it: the benchmarks' table.
#include <cmath>

#include "aim/ball_map.h"
#include "cushion_lines.h"

namespace qjx::bench {

inline TableGeometry Table() {
    const Vec2 pockets[7] = {{}, {72, 95}, {512, 83}, {952, 95}, {72, 520}, {512, 530}, {952, 520}};
    return fake::Geometry(16.0, pockets,
                          fake::Lines(95, 118, 929, 497, {122, 99, 533, 122, 99, 534}, {493, 491, 925, 493, 490, 925}));
}

// The cue ball (index 0) and 15 others: a rack of ten at the right and five about the table.
inline BallMap Map() {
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

}  // namespace qjx::bench
