#pragma once
// The stand-in's scripted game: where the balls are at each step of play. Every few seconds the cue ball
// and some object balls go to new places, some stay where they are for a while, some are pocketed, and a
// new rack is laid when few are left. Fully determined by the seed, so a test knows every scene.
#include <cstdint>

#include "standin/render/table_render.h"

namespace qjx::standin {

inline constexpr int kPlayObjectBalls = 7;

// The scene of step `step` (0, 1, ...) of the game `seed` on table `kind`: the felt cloth, the cue ball
// first, no cue line (the window adds it towards the cursor).
Scene PlayScene(int kind, std::uint32_t seed, int step);

// The playing surface balls are put on: the cloth inside the cushions, window-relative pixels; a ball's
// centre keeps a radius and a pixel away from its edges.
Rect PlaySurface(int kind);

}  // namespace qjx::standin
