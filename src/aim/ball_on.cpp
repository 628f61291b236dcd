#include "aim/ball_on.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qjx {
namespace {

// A ball of the last rest still lies where it lay when a ball of the new rest is this near it: two maps of
// a resting table give each ball within a pixel and a half of itself.
constexpr double kSamePlace = 1.5;

constexpr std::size_t kKinds = static_cast<std::size_t>(BallKind::Pool15) + 1;
using KindCounts = std::array<int, kKinds>;

KindCounts Count(const std::vector<MappedBall>& balls) {
    KindCounts counts{};
    for (const MappedBall& b : balls) ++counts[static_cast<std::size_t>(b.kind)];
    return counts;
}

int CountOf(const KindCounts& counts, BallKind kind) { return counts[static_cast<std::size_t>(kind)]; }

bool Has(const KindCounts& counts, BallKind kind) { return CountOf(counts, kind) > 0; }

// Every ball of `before` still lies in its place in `after`.
bool NoneGoneOrMoved(const std::vector<MappedBall>& before, const std::vector<MappedBall>& after) {
    return std::all_of(before.begin(), before.end(), [&](const MappedBall& b) {
        return std::any_of(after.begin(), after.end(),
                           [&](const MappedBall& a) { return std::hypot(a.x - b.x, a.y - b.y) <= kSamePlace; });
    });
}

// How many of each named kind went down between two rests. A ball QJX could not name is not counted: its
// colour may just have been read otherwise this time.
KindCounts Potted(const KindCounts& before, const KindCounts& after) {
    KindCounts gone{};
    for (std::size_t k = 1; k < kKinds; ++k) gone[k] = std::max(before[k] - after[k], 0);
    return gone;
}

int Reds(const KindCounts& c) { return CountOf(c, BallKind::Red); }

int SnookerColours(const KindCounts& c) {
    int n = 0;
    for (BallKind k = BallKind::Yellow; k <= BallKind::Black; k = BallKind(int(k) + 1)) n += CountOf(c, k);
    return n;
}

int ObjectBalls(const KindCounts& c) {
    int n = 0;
    for (int number = 1; number <= 15; ++number) n += CountOf(c, PoolBall(number));
    return n;
}

BallKind LowestColour(const KindCounts& c) {
    for (BallKind k = BallKind::Yellow; k <= BallKind::Black; k = BallKind(int(k) + 1))
        if (Has(c, k)) return k;
    return BallKind::Unknown;
}

BallKind LowestPoolBall(const KindCounts& c) {
    for (int number = 1; number <= 15; ++number)
        if (Has(c, PoolBall(number))) return PoolBall(number);
    return BallKind::Unknown;
}

bool AnyOf(const KindCounts& c, int first, int last) {
    for (int number = first; number <= last; ++number)
        if (Has(c, PoolBall(number))) return true;
    return false;
}

int BallsBesideTheCue(const std::vector<MappedBall>& balls) {
    return int(std::count_if(balls.begin(), balls.end(), [](const MappedBall& b) { return b.kind != BallKind::Cue; }));
}

// The rack tells the game: the balls 1 to 9 and no other object ball is 9-ball, fifteen object balls
// 8-ball. Only a table QJX has just started watching or one the balls have come back to can be a rack:
// the same rack seen again (a break that potted nothing) keeps a group said, and an 8-ball table that
// happens to hold just the balls 1 to 9 (every stripe but the 9 potted) is no 9-ball rack. With the game
// still unknown, a stripe other than the 9 can only be 8-ball.
void ReadRack(BallOnRecord& r, const std::vector<MappedBall>& balls, bool mayBeARack) {
    const KindCounts c = Count(balls);
    const int objects = BallsBesideTheCue(balls);
    bool nine = objects == 9;
    for (int number = 1; number <= 9; ++number) nine = nine && CountOf(c, PoolBall(number)) == 1;
    if (mayBeARack && (nine || objects >= 15)) {
        r.game = nine ? PoolGame::NineBall : PoolGame::EightBall;
        r.group = PoolGroup::None;
        return;
    }
    if (r.game == PoolGame::Unknown && AnyOf(c, 10, 15)) r.game = PoolGame::EightBall;
}

// The ball on was a red: reds were on the table and no colour was on.
bool RedWasOn(const BallOnRecord& r, const KindCounts& before) { return Reds(before) > 0 && !r.colourOn; }

}  // namespace

void SeeTableAtRest(BallOnRecord& r, bool snooker, const std::vector<MappedBall>& balls) {
    if (!r.restSeen || r.snooker != snooker) {
        // Started in the middle of a frame: no shot seen, a red on while reds remain; the game by its rack.
        r = BallOnRecord{};
        r.restSeen = true;
        r.snooker = snooker;
        r.table = balls;
        if (!snooker) ReadRack(r, balls, true);
        return;
    }
    const bool shot = !NoneGoneOrMoved(r.table, balls);
    const KindCounts before = Count(r.table), after = Count(balls);
    if (shot) {
        const KindCounts gone = Potted(before, after);
        const bool cue = Has(gone, BallKind::Cue);
        if (snooker) {
            const int reds = Reds(gone), colours = SnookerColours(gone);
            // Reds alone while a red was on: a colour is on next, whether reds remain or that was the last.
            r.colourOn = RedWasOn(r, before) && reds > 0 && colours == 0 && !cue;
            r.last = cue ? LastShot::CueBall
                     : colours > 0 ? LastShot::Colours
                     : reds > 0    ? LastShot::Reds
                                   : LastShot::NothingPotted;
        } else {
            r.last = cue ? LastShot::CueBall : ObjectBalls(gone) > 0 ? LastShot::Colours : LastShot::NothingPotted;
        }
    }
    const bool ballsCameBack = BallsBesideTheCue(balls) > BallsBesideTheCue(r.table);
    r.table = balls;
    if (!snooker) ReadRack(r, balls, ballsCameBack);
}

BallOn CurrentBallOn(const BallOnRecord& r) {
    const KindCounts c = Count(r.table);
    using W = BallOn::What;
    if (r.snooker) {
        if (r.colourOn) return {W::Colour};
        if (Reds(c) > 0) return {W::Red};
        const BallKind lowest = LowestColour(c);
        return lowest == BallKind::Unknown ? BallOn{W::Any} : BallOn{W::Ball, lowest};
    }
    if (r.game == PoolGame::NineBall) {
        const BallKind lowest = LowestPoolBall(c);
        return lowest == BallKind::Unknown ? BallOn{W::Any} : BallOn{W::Ball, lowest};
    }
    // 8-ball, also while the game is unknown. QJX never guesses the group: until it is said, any ball but
    // the 8; the 8 only once it is the one object ball left.
    const bool eightOn = Has(c, BallKind::Pool8);
    switch (r.group) {
        case PoolGroup::Solids: return AnyOf(c, 1, 7) || !eightOn ? BallOn{W::Solids} : BallOn{W::Eight};
        case PoolGroup::Stripes: return AnyOf(c, 9, 15) || !eightOn ? BallOn{W::Stripes} : BallOn{W::Eight};
        case PoolGroup::None: break;
    }
    const bool others = AnyOf(c, 1, 7) || AnyOf(c, 9, 15) || CountOf(c, BallKind::Unknown) > 0;
    return eightOn && !others ? BallOn{W::Eight} : BallOn{W::Any};
}

void MendBallOn(BallOnRecord& r) {
    if (r.snooker) {
        r.colourOn = !r.colourOn;
        return;
    }
    // Any ball -> the solids -> the stripes -> the lowest ball (9-ball) -> any ball.
    if (r.game == PoolGame::NineBall) {
        r.game = PoolGame::EightBall;
        r.group = PoolGroup::None;
    } else if (r.group == PoolGroup::None) {
        r.game = PoolGame::EightBall;
        r.group = PoolGroup::Solids;
    } else if (r.group == PoolGroup::Solids) {
        r.group = PoolGroup::Stripes;
    } else {
        r.game = PoolGame::NineBall;
        r.group = PoolGroup::None;
    }
}

std::wstring BallOnText(const BallOn& on) {
    switch (on.what) {
        case BallOn::What::Red: return L"目标：红球";
        case BallOn::What::Colour: return L"目标：彩球";
        case BallOn::What::Solids: return L"目标：全色";
        case BallOn::What::Stripes: return L"目标：花色";
        case BallOn::What::Eight: return L"目标：黑8";
        case BallOn::What::Any: return L"目标：任意球";
        case BallOn::What::Ball: break;
    }
    if (const int number = PoolNumber(on.ball)) return L"目标：" + std::to_wstring(number) + L"号球";
    switch (on.ball) {
        case BallKind::Yellow: return L"目标：黄球";
        case BallKind::Green: return L"目标：绿球";
        case BallKind::Brown: return L"目标：棕球";
        case BallKind::Blue: return L"目标：蓝球";
        case BallKind::Pink: return L"目标：粉球";
        case BallKind::Black: return L"目标：黑球";
        default: return L"目标：任意球";
    }
}

std::wstring LastShotText(LastShot last) {
    switch (last) {
        case LastShot::NotSeen: return L"尚未看到击球";
        case LastShot::NothingPotted: return L"上一杆：未进球";
        case LastShot::Reds: return L"上一杆：进红球";
        case LastShot::Colours: return L"上一杆：进彩球";
        case LastShot::CueBall: return L"上一杆：母球落袋";
    }
    return L"尚未看到击球";
}

}  // namespace qjx
