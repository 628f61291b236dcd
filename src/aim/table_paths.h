#pragma once
// The table as a moving ball's centre meets it: other balls as discs it touches at two radii, the cushion
// lines (where its centre is when it touches a cushion) with their straight parts, the pockets' mouths
// between those parts and the pockets' centres. The shot advice and the shot preview both ask this one
// engine where a ball goes, so they never disagree about a cushion or a pocket.
#include <cmath>
#include <vector>

#include "platform/types.h"

namespace qjx {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, double k) { return {a.x * k, a.y * k}; }
inline double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline double Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
// The direction of `v`, or nothing for no length.
inline Vec2 Unit(Vec2 v) {
    const double length = Length(v);
    return length > 0.0 ? v * (1.0 / length) : Vec2{};
}

// Where a ball's centre meets each cushion: the cloth's edges, measured from the bare table picture and
// moved in by a ball radius. Window-relative pixels.
struct CushionLines {
    bool measured = false;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    // The straight parts of the cushions between the pockets' mouths, along each cushion (y for the side
    // cushions, x for the top and bottom ones), where a ball can bounce: [0] left, [1] top left of the
    // middle pocket, [2] top right of it, [3] right, [4] bottom left, [5] bottom right. Empty when from > to.
    double straightFrom[6] = {};
    double straightTo[6] = {};
};

// The cloth's edges around the pockets' rectangle `pockets` (window-relative), found in the bare table
// picture where the cloth ends, moved in by `radius`; and the straight parts, where the cushion beside
// the cloth keeps its colour up to the pockets' rims. Nothing measured when no cloth edge is found.
CushionLines MeasureCushions(const Image& bare, const Rect& pockets, double radius);

// Cushions: 0 left, 1 top, 2 right, 3 bottom.
bool OnStraightPart(const CushionLines& cushions, int cushion, double along);

// Within one ball radius of the pocket's centre the object ball drops.
inline constexpr double kPocketCaptureRadii = 1.0;
// A centre this little beyond a cushion line is taken to be on it, on the cloth: a ball pressed against a
// cushion is mapped to within a pixel.
inline constexpr double kOnClothPixels = 1.0;
// Below this cut the cue ball follows the object ball straight on: the advice and the preview draw no stun
// path for it.
inline constexpr double kStraightCutDegrees = 0.5;

struct TableGeometry {
    double radius = 0.0;
    Vec2 pockets[7];  // the pockets' centres, [1..6]; [0] unused
    CushionLines cushions;
    double CaptureRadius() const { return kPocketCaptureRadii * radius; }
};

// What a ball's centre, moving in a straight line, meets first.
struct PathEvent {
    enum class Kind {
        None,     // nothing within the reach asked for (or no cushions measured and nothing else met)
        Ball,     // touches another ball: `index` is the ball's, `at` the mover's centre at the touch
        Cushion,  // meets a cushion line on its straight part: `index` is the cushion 0..3
        Pocket,   // crosses a cushion line in a pocket's mouth and, from there on, passes within the capture
                  // radius of that pocket's centre: `index` is the pocket 1..6, `at` the point of its path
                  // nearest the centre. A mouth is the pocket's nearest to where the line is crossed: a path
                  // through the middle pocket's mouth drops there or nowhere, never in a pocket farther on.
        Jaw,      // crosses a cushion line in a mouth but misses that pocket: it meets the jaw and stops, `at`
                  // is where it crossed
    };
    Kind kind = Kind::None;
    double distance = 0.0;  // along the direction, to `at`
    Vec2 at;
    int index = -1;
};

// The first thing the centre leaving `from` along unit `dir` meets, within `reach` (negative: no limit).
// Only balls ahead of `from` count (a ball beside or behind the start is one the mover leaves); the mover
// itself must not be in `balls`. A centre already beyond a cushion line it moves out across (a ball in a
// pocket's jaws) crosses that line where it stands.
PathEvent FirstEvent(const TableGeometry& table, Vec2 from, Vec2 dir, const std::vector<Vec2>& balls,
                     double reach = -1.0);

// True when the centre can go straight from `from` to `to`: no ball ahead within two radii of the segment
// (touching `to` counts), and no cushion line crossed before `to`: a straight part stops it, and so does a
// mouth unless `to` lies beyond that mouth within the capture radius of the centre of its own pocket.
bool ClearPath(const TableGeometry& table, Vec2 from, Vec2 to, const std::vector<Vec2>& balls);

// The pocket whose mouth a path crossing a cushion line at `at` passes through: the nearest one.
int MouthPocket(const TableGeometry& table, Vec2 at);

// True when `point` is where a ball's centre can be on the table: inside the cushion lines (or on them,
// within kOnClothPixels). Always true without measured cushions.
bool OnCloth(const TableGeometry& table, Vec2 point);

// A centre's path off the cushions: straight legs, each bounce a mirror reflection at a straight part.
struct TracedPath {
    std::vector<Vec2> points;  // the start, each bounce, the end
    PathEvent end;             // what ended it; Cushion: the cushion met after the bounces allowed
    int cushions = 0;          // bounces made
    Vec2 heading;              // the direction of the last leg, also when it has no length
};

// Traces the centre from `from` along unit `dir`, bouncing off at most `bounces` cushions; it ends at the
// first ball, pocket or jaw, or at the cushion met after the last bounce. Without measured cushions it
// ends at the first ball or pocket met, or after `reach` (the table's span is a good choice).
TracedPath TracePath(const TableGeometry& table, Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, int bounces,
                     double reach);

// The same for at most kMaxFollowedBounces bounces, kept in place: the advice follows thousands of paths an
// aim, and a list built for each would cost more than the path itself.
inline constexpr int kMaxFollowedBounces = 3;
struct FollowedPath {
    PathEvent end;
    int cushions = 0;                      // bounces made
    int cushion[kMaxFollowedBounces] = {};  // off which, 0..3
    Vec2 bounces[kMaxFollowedBounces];     // where
    Vec2 heading;                          // the direction of the last leg
};
FollowedPath FollowPath(const TableGeometry& table, Vec2 from, Vec2 dir, const std::vector<Vec2>& balls, int bounces,
                        double reach = -1.0);

// The cushions a path is meant to bounce off, in order (0 left, 1 top, 2 right, 3 bottom).
struct CushionSequence {
    int count = 0;
    int k[kMaxFollowedBounces] = {};
};

// The directions, as angles from `centre` within `half` (radians, window-relative: the angle grows from +x
// towards +y), at which what a centre leaving `from` off the cushions of `seq` meets may change: where its
// path, unfolded across those cushions, is tangent to a ball's touching circle or a pocket's capture
// circle, or runs through a straight part's end, a corner of the cushion lines, a point where a touching
// circle or the capture circle crosses a cushion line, or where the touching circles of `balls[target]`
// and another ball cross (which of the two comes first). Between two neighbouring directions of these the
// path meets the same things in the same order, so one direction tried in each range tells the whole
// range. Appended to `out`, unsorted. Only one change falls between them: a ball whose touching circle
// reaches beyond a cushion line in a mouth may be met before or after the pocket, as the path turns; true
// when there is one, and the ends of each range are worth trying too.
bool EdgeDirections(const TableGeometry& table, Vec2 from, const CushionSequence& seq, const std::vector<Vec2>& balls,
                    int target, double centre, double half, std::vector<double>& out);

// `p` in the table unfolded across the first `legs` cushions of `seq`: where a point of the path's leg
// after those bounces lies on the straight line of its first leg.
Vec2 Unfolded(const CushionLines& cushions, const CushionSequence& seq, int legs, Vec2 p);

}  // namespace qjx
