#pragma once
// Small scenes on the fake desktop that several test files aim at.
#include <cstdint>

#include "fakes.h"

namespace qjx::fake {

// A bare 8/9-ball table (a flat cloth) in a window at (100, 50) with one ball of radius 12 centred at
// window-relative (300, 200), i.e. screen (400, 250). The pockets are left as they are.
inline void PutBallOnTable(World& w) {
    AimState& s = w.state;
    s.GameLeft = 100;
    s.GameTop = 50;
    s.GameWidth = 800;
    s.GameHeight = 464;
    s.TableKind = PoolNormal;
    const Image bare(800, 464, 0x228B22);
    w.surfaces.templates[PoolNormal] = bare;
    w.surfaces.captureWidth = 800;
    w.surfaces.captureHeight = 464;
    w.desktop.Blit(bare, 100, 50);
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx)
            if (dx * dx + dy * dy <= 144) w.desktop.SetPixel(400 + dx, 250 + dy, 0xF0F0F0);
}

// The same table with its six pockets filled and the cursor resting on the ball.
inline void PutBallOnTableWithPockets(World& w) {
    PutBallOnTable(w);
    const std::int16_t px[kTargets] = {0, 60, 400, 740, 60, 400, 740};
    const std::int16_t py[kTargets] = {0, 60, 55, 60, 420, 425, 420};
    for (int i = 0; i < kTargets; ++i) {
        w.state.PocketX[i] = px[i];
        w.state.PocketY[i] = py[i];
    }
    w.cursor.position = {402, 253};
}

}  // namespace qjx::fake
