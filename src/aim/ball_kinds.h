#pragma once
// Which ball a mapped ball is, told by the colour of its own face. The snooker and the pool sets never
// share a table, so one list serves both; a ball whose colour is near none of its table's set is Unknown,
// and counts as any ball wherever the rules ask for one.
#include <cstdint>

namespace qjx {

enum class BallKind : std::uint8_t {
    Unknown,
    Cue,
    // snooker
    Red,
    Yellow,
    Green,
    Brown,
    Blue,
    Pink,
    Black,
    // pool: the solids 1..8, then the stripes 9..15 in the colours of 1..7
    Pool1,
    Pool2,
    Pool3,
    Pool4,
    Pool5,
    Pool6,
    Pool7,
    Pool8,
    Pool9,
    Pool10,
    Pool11,
    Pool12,
    Pool13,
    Pool14,
    Pool15,
};

// 1..15 for a pool ball, 0 for any other.
constexpr int PoolNumber(BallKind kind) {
    return kind >= BallKind::Pool1 && kind <= BallKind::Pool15
               ? static_cast<int>(kind) - static_cast<int>(BallKind::Pool1) + 1
               : 0;
}

constexpr BallKind PoolBall(int number) {
    return static_cast<BallKind>(static_cast<int>(BallKind::Pool1) + number - 1);
}

constexpr bool IsStripe(BallKind kind) { return PoolNumber(kind) >= 9; }

// A snooker colour (not a red, not the cue ball).
constexpr bool IsSnookerColour(BallKind kind) { return kind >= BallKind::Yellow && kind <= BallKind::Black; }

}  // namespace qjx
