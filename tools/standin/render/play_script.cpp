/*
 * Plays a seeded game from its opening rack up to the wanted step and returns the balls then on
 * the table. Nothing is kept between calls, so later steps cost more to reach. One generator feeds
 * rests, places and pocketing in turn, so adding, dropping or reordering a draw changes what
 * follows for a seed.
 */
#include "standin/render/play_script.h"

#include <cmath>
#include <vector>

namespace qjx::standin {
namespace {

// A small generator of its own: the standard distributions differ between libraries, the script may not.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next() {
        // The state moves by a fixed odd step and only a mixed copy is handed out, so it runs
        // through all 2^32 values before repeating.
        return Mix(state_ += 0x9E3779B9u);
    }
    int Below(int n) { return n <= 0 ? 0 : int(Next() % std::uint32_t(n)); }

private:
    std::uint32_t state_;
};

struct PlayBall {
    Ball ball;
    int stay = 0;  // steps it remains where it is
    bool onTable = true;
};

constexpr Colour kCueBallColour = 0xF0F0F0;
constexpr Colour kObjectColours[kPlayObjectBalls] = {0x1C1CC8, 0x20D0F0, 0xC04020, 0x101010,
                                                     0xA080F0, 0x204070, 0x1080F0};

// Centres must be at least two radii and 3 pixels apart, 23.4 on kind 1 with its radius of 10.2.
// Pocketed balls block nothing.
bool Free(const std::vector<PlayBall>& balls, std::size_t self, int x, int y, double radius) {
    const double gap = 2 * radius + 3;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        if (i == self || !balls[i].onTable) continue;
        const double dx = balls[i].ball.x - x, dy = balls[i].ball.y - y;
        if (dx * dx + dy * dy < gap * gap) return false;
    }
    return true;
}

// Draws x, then y, up to 40 times and takes the last try even if it overlaps, so a crowded table
// can't hang the loop.
void Place(std::vector<PlayBall>& balls, std::size_t i, const Rect& surface, double radius, Random& rng) {
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int x = surface.left + rng.Below(surface.Width()), y = surface.top + rng.Below(surface.Height());
        if (Free(balls, i, x, y, radius) || attempt == 39) {
            balls[i].ball.x = x;
            balls[i].ball.y = y;
            return;
        }
    }
}

}  // namespace

Rect PlaySurface(int kind) {
    const TableLayout& t = LayoutOf(kind);
    const int r = int(t.ballRadius);
    const int edge = r / 2 + 1;
    // The cloth inside the cushions (as the renderer draws it), less a radius and a pixel.
    const int margin = int(std::ceil(t.ballRadius)) + 1;
    // On kind 1, r is 10, edge 6 and margin 12: left is 35 - 6 + 10 + 12 = 51, right is 765 + 6 +
    // 1 - 10 - 12 = 750.
    return {t.pocketX[0] - edge + r + margin, t.pocketTopY[0] - edge + r + margin,
            t.pocketX[2] + edge + 1 - r - margin, t.pocketBottomY[0] + edge + 1 - r - margin};
}

Scene PlayScene(int kind, std::uint32_t seed, int step) {
    const TableLayout& t = LayoutOf(kind);
    const Rect surface = PlaySurface(kind);
    Random rng(seed);
    std::vector<PlayBall> balls(1 + kPlayObjectBalls);
    balls[0].ball.colour = kCueBallColour;
    for (int i = 0; i < kPlayObjectBalls; ++i) balls[std::size_t(i) + 1].ball.colour = kObjectColours[i];
    auto rack = [&] {
        for (std::size_t i = 0; i < balls.size(); ++i) {
            balls[i].onTable = true;
            balls[i].stay = rng.Below(3);
            Place(balls, i, surface, t.ballRadius, rng);
        }
    };
    rack();
    for (int s = 1; s <= step; ++s) {
        // The cue ball is struck every step and comes to rest somewhere new.
        Place(balls, 0, surface, t.ballRadius, rng);
        int left = 0;
        for (std::size_t i = 1; i < balls.size(); ++i) {
            PlayBall& b = balls[i];
            if (!b.onTable) continue;
            if (b.stay > 0) {
                --b.stay;
            } else if (rng.Below(6) == 0) {
                b.onTable = false;  // pocketed
            } else {
                Place(balls, i, surface, t.ballRadius, rng);
                b.stay = rng.Below(4) == 0 ? 1 + rng.Below(3) : 0;  // some rest for a while
            }
            left += b.onTable;
        }
        // The new rack is laid within the same step, so a returned scene has at least three object
        // balls besides the cue ball.
        if (left < 3) rack();
    }
    Scene scene{kind, Cloth::Felt, std::nullopt, {}};
    for (const PlayBall& b : balls)
        if (b.onTable) scene.balls.push_back(b.ball);
    return scene;
}

}  // namespace qjx::standin
