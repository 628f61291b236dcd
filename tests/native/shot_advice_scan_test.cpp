// The advice's margins and way out against the slow way, on random tables: every cue direction tried a
// small step apart, each shot followed for real with every ball in its place (the cue ball's path onto the
// object ball, the object ball's along the line of centres at the touch, the cue ball standing there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "aim/shot_advice.h"
#include "bench_table.h"
#include "small_table.h"

namespace qjx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kStepDegrees = 0.002;

Vec2 Turned(Vec2 dir, double degrees) {
    const double a = degrees * kPi / 180.0;
    return {dir.x * std::cos(a) - dir.y * std::sin(a), dir.x * std::sin(a) + dir.y * std::cos(a)};
}

bool Off(const FollowedPath& path, int count, const int* cushions) {
    if (path.cushions != count) return false;
    for (int i = 0; i < count; ++i)
        if (path.cushion[i] != cushions[i]) return false;
    return true;
}

struct Table {
    TableGeometry geometry;
    Vec2 cue, object;
    std::vector<Vec2> others;  // every ball but the two
};

// The cue ball struck along `first`, off `cueCount` cushions of `cueCushions`, onto the object ball, which
// runs off `objectCount` of `objectCushions` into `pocket`.
bool Pots(const Table& t, Vec2 first, int cueCount, const int* cueCushions, int objectCount,
          const int* objectCushions, int pocket) {
    std::vector<Vec2> balls = t.others;
    balls.push_back(t.object);
    const FollowedPath cue = FollowPath(t.geometry, t.cue, first, balls, cueCount);
    if (!Off(cue, cueCount, cueCushions) || cue.end.kind != PathEvent::Kind::Ball ||
        cue.end.index != int(balls.size()) - 1)
        return false;
    balls.back() = cue.end.at;  // the cue ball, where it touched
    const FollowedPath ball = FollowPath(t.geometry, t.object, Unit(t.object - cue.end.at), balls, objectCount);
    return Off(ball, objectCount, objectCushions) && ball.end.kind == PathEvent::Kind::Pocket && ball.end.index == pocket;
}

// Turned from `aimed` in steps one way (+1: clockwise on the screen) while the shot pots: the last angle
// that did, or -1 when the aimed direction itself does not.
template <typename Good>
double Scanned(Vec2 aimed, double way, Good good) {
    if (!good(aimed)) return -1.0;
    int k = 1;
    while (k < 45000 && good(Turned(aimed, way * k * kStepDegrees))) ++k;
    return (k - 1) * kStepDegrees;
}

// The widest unbroken range of first directions off exactly `count` cushions of `cushions` that touch the
// object ball before anything else, tried across the whole object ball as the unfolded table shows it.
double WidestWayOut(const Table& t, int count, const int* cushions) {
    std::vector<Vec2> balls = t.others;
    balls.push_back(t.object);
    const CushionLines& c = t.geometry.cushions;
    Vec2 image = t.object;
    for (int i = count - 1; i >= 0; --i) {
        const int k = cushions[i];
        const double line = k == 0 ? c.left : k == 1 ? c.top : k == 2 ? c.right : c.bottom;
        (k == 0 || k == 2 ? image.x : image.y) = 2 * line - (k == 0 || k == 2 ? image.x : image.y);
    }
    const double distance = Length(image - t.cue);
    const double half = std::asin(std::min(1.0, 2 * t.geometry.radius / distance)) * 180 / kPi;
    const Vec2 towards = Unit(image - t.cue);
    double widest = 0.0, run = -1.0;
    for (double a = -half; a <= half; a += kStepDegrees) {
        const FollowedPath path = FollowPath(t.geometry, t.cue, Turned(towards, a), balls, count);
        const bool good = Off(path, count, cushions) && path.end.kind == PathEvent::Kind::Ball &&
                          path.end.index == int(balls.size()) - 1;
        run = good ? run + 1.0 : -1.0;
        if (good) widest = std::max(widest, run * kStepDegrees);
    }
    return widest;
}

Table RandomTable(std::mt19937& random, const TableGeometry& geometry) {
    Table t;
    t.geometry = geometry;
    const CushionLines& c = geometry.cushions;
    const double r = geometry.radius;
    std::uniform_real_distribution<double> x(c.left, c.right), y(c.top, c.bottom), unit(0.0, 1.0);
    std::uniform_int_distribution<int> count(2, 16), side(0, 3);
    const int n = count(random);
    std::vector<Vec2> balls;
    for (int tries = 0; int(balls.size()) < n && tries < 1000; ++tries) {
        Vec2 b{x(random), y(random)};
        if (unit(random) < 0.15) {  // frozen on a cushion
            const int k = side(random);
            (k == 0 || k == 2 ? b.x : b.y) = k == 0 ? c.left : k == 1 ? c.top : k == 2 ? c.right : c.bottom;
        }
        if (std::all_of(balls.begin(), balls.end(), [&](Vec2 o) { return Length(o - b) >= 2 * r + 0.01; }))
            balls.push_back(b);
    }
    // Now and then the cue ball touching the object ball, or another ball touching it.
    std::uniform_real_distribution<double> angle(-kPi, kPi);
    for (const std::size_t moved : {std::size_t(0), std::size_t(2)}) {
        if (balls.size() <= moved || unit(random) > 0.1) continue;
        const double a = angle(random);
        const Vec2 b = balls[1] + Vec2{std::cos(a), std::sin(a)} * (2 * r + 1e-6);
        bool free = b.x >= c.left && b.x <= c.right && b.y >= c.top && b.y <= c.bottom;
        for (std::size_t i = 0; i < balls.size(); ++i)
            if (i != moved && Length(balls[i] - b) < 2 * r - 1e-9) free = false;
        if (free) balls[moved] = b;
    }
    t.cue = balls[0];
    t.object = balls[1];
    t.others.assign(balls.begin() + 2, balls.end());
    return t;
}

BallMap MapOf(const Table& t) {
    BallMap map;
    map.taken = true;
    const double r = t.geometry.radius;
    map.balls.push_back({t.cue.x, t.cue.y, r, 1.0});
    map.balls.push_back({t.object.x, t.object.y, r, 0.0});
    for (const Vec2 b : t.others) map.balls.push_back({b.x, b.y, r, 0.0});
    map.cueBall = 0;
    return map;
}

struct Mismatches {
    int count = 0;
    std::string first;
    void Note(int table, const char* what, double reported, double scanned) {
        if (count++ < 12) {
            char line[160];
            std::snprintf(line, sizeof line, "table %d: %s reported %.6f, scanned %.6f\n", table, what, reported, scanned);
            first += line;
        }
    }
};

// A reported margin agrees with the scan when the scan's last potting step lies within one step below it.
void Compare(Mismatches& m, int table, const char* what, double reported, double scanned) {
    if (scanned < 0.0) scanned = 0.0;
    if (reported < scanned - 1e-7 || reported > scanned + kStepDegrees + 1e-7) m.Note(table, what, reported, scanned);
}

void CheckTables(const TableGeometry& geometry, unsigned seed, int tables) {
    std::mt19937 random(seed);
    Mismatches m;
    int pockets = 0, routes = 0, wayOuts = 0;
    for (int i = 0; i < tables; ++i) {
        const Table t = RandomTable(random, geometry);
        const ShotAdvice a = AdviseShot(MapOf(t), t.object, geometry.pockets, geometry.radius, geometry.cushions);
        ASSERT_TRUE(a.given);
        for (int p = 1; p <= 6; ++p) {
            const PocketShot& shot = a.pockets[p];
            if (!shot.open) continue;
            ++pockets;
            const Vec2 aimed = Unit(shot.contact - t.cue);
            auto good = [&](Vec2 d) { return Pots(t, d, 0, nullptr, 0, nullptr, p); };
            Compare(m, i, "pocket plus", shot.marginPlusDegrees, Scanned(aimed, 1.0, good));
            Compare(m, i, "pocket minus", shot.marginMinusDegrees, Scanned(aimed, -1.0, good));
            EXPECT_DOUBLE_EQ(shot.marginDegrees, std::min(shot.marginPlusDegrees, shot.marginMinusDegrees));
        }
        const RouteShot& r = a.route;
        if (r.kind == RouteKind::Bank || r.kind == RouteKind::Kick) {
            ++routes;
            const bool kick = r.kind == RouteKind::Kick;
            const Vec2 aimed = Unit((kick ? r.bounces[0] : r.contact) - t.cue);
            auto good = [&](Vec2 d) {
                return Pots(t, d, kick ? r.cushions : 0, r.cushion, kick ? 0 : r.cushions, r.cushion, r.pocket);
            };
            Compare(m, i, kick ? "kick plus" : "bank plus", r.marginPlusDegrees, Scanned(aimed, 1.0, good));
            Compare(m, i, kick ? "kick minus" : "bank minus", r.marginMinusDegrees, Scanned(aimed, -1.0, good));
        }
        if (!a.chosen && (r.kind == RouteKind::WayOut || r.kind == RouteKind::None)) {
            ++wayOuts;
            double widest = 0.0;
            int cushions[2] = {};
            widest = std::max(widest, WidestWayOut(t, 0, cushions));
            for (int k = 0; k < 4; ++k) {
                cushions[0] = k;
                widest = std::max(widest, WidestWayOut(t, 1, cushions));
                for (int l = 0; l < 4; ++l)
                    if (l != k) {
                        cushions[1] = l;
                        widest = std::max(widest, WidestWayOut(t, 2, cushions));
                    }
            }
            const double reported = r.kind == RouteKind::WayOut ? r.marginDegrees : 0.0;
            // The scan's widest run of steps lies within a step on each side of the range it samples.
            if (reported < widest - 1e-7 || reported > widest + 2 * kStepDegrees + 1e-7)
                m.Note(i, "way out", reported, widest);
        }
    }
    EXPECT_EQ(m.count, 0) << m.first;
    // The tables hold every kind of shot.
    EXPECT_GT(pockets, tables / 10);
    EXPECT_GT(routes, tables / 50);
    EXPECT_GT(wayOuts, tables / 50);
    std::printf("%d open pockets, %d banks and kicks, %d ways out checked\n", pockets, routes, wayOuts);
}

TEST(ShotAdviceScan, MarginsAndWaysOutOnRandomEnlargedTables) { CheckTables(bench::Table(), 31, 300); }

TEST(ShotAdviceScan, MarginsAndWaysOutOnRandomSmallTables) { CheckTables(fake::SmallTable(), 7, 300); }

}  // namespace
}  // namespace qjx
