#include "aim/ball_map.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "aim/ball_classes.h"
#include "core/numeric.h"

namespace qjx {
namespace {

// A ball's disc must differ from the bare table over at least this share of its pixels: a ball covered
// by the cue stick still differs there, so only the anti-aliased rim and a pocket's shading can be missing.
constexpr double kMinCover = 0.9;
// Two balls never overlap, so a second centre closer than this to a found one is the same ball (or the
// gap between touching balls, which three touching balls nearly fill).
constexpr double kSameBallRadii = 1.6;
// A ball has cloth around it, or other balls. A ring just outside the disc that is mostly covered by
// something that is no ball is the inside of a dialog or a picture, not a ball.
constexpr double kMaxUnexplainedRing = 0.35;
constexpr double kRingFrom = 2.0, kRingTo = 3.0;  // pixels beyond the radius
// The rim of a neighbouring ball reaches this far beyond its radius on a filtered (stretched) window.
constexpr double kNeighbourRimPixels = 2.0;
// The cue ball's face is white: at least this share of its disc is near-white. A pale ball (cream, ivory)
// can pass that too; of those that do, the cue ball's face is the one nearest pure white.
constexpr double kCueWhiteShare = 0.85;
constexpr int kWhiteFloor = 0xA0;   // every channel at least this
constexpr int kWhiteSpread = 0x30;  // and the channels at most this far apart
// The face is read inside the rim, where a shaded ball is darkened least; a stripe's white caps lie in the
// ring between the number circle and the rim.
constexpr double kFaceReach = 0.85;   // of the radius
constexpr double kCapsFrom = 0.5;
// A ball drawn flat shows one colour over most of its face; a shaded sprite changes from pixel to pixel.
constexpr double kFlatShare = 0.6;
// A shadow keeps the cloth's hue: each channel the same share of the bare table's, within rounding.
constexpr double kShadowDarkest = 0.5;
// A pixel or two inside a shadow's edge keeps most of the cloth's brightness; inside a ball's edge, its
// shaded rim is darker than this share of the cloth.
constexpr double kSharpEdgeShare = 0.65;
// A ball's own shadow covers at most about half the ring around it.
constexpr double kMaxShadowedRing = 0.7;

int Channel(Colour c, int k) { return int((c >> (8 * k)) & 0xFF); }

// The copy's pixel is the bare table's darkened evenly in its three channels: a shadow on the cloth (or on
// a cushion, or in a pocket), not part of a ball. A ball's pixel always changes the channels unevenly,
// even where its edge is a little of the ball over a lot of shadow.
bool Shadowed(Colour copy, Colour bare) {
    int cb = 0, bb = 0;
    for (int k = 0; k < 3; ++k) {
        const int c = Channel(copy, k), b = Channel(bare, k);
        if (c > b) return false;
        cb += c * b;
        bb += b * b;
    }
    if (bb == 0) return false;
    const double share = double(cb) / bb;
    if (share < kShadowDarkest) return false;
    for (int k = 0; k < 3; ++k) {
        const int b = Channel(bare, k);
        if (std::abs(Channel(copy, k) - share * b) > 0.9 + 0.01 * b) return false;
    }
    return true;
}

// How far from its ball a shadow reaches: offset by up to two fifths of the radius (four pixels beside
// the smallest ball), soft-edged over a few pixels, blurred a little more on a stretched window.
double ShadowReach(double radius) { return 1.45 * radius + 5.0; }

struct Found {
    int ix = 0, iy = 0;  // the best whole pixel, region-relative
    double x = 0.0, y = 0.0;  // the refined centre, region-relative
    bool kept = true;
    bool byShape = false;  // found among the shadows: its colour looks like shadowed cloth
    std::vector<std::size_t> near;  // the others whose rim can reach into this one's ring
};

// The centres found so far, by square cells of a side no smaller than the distance looked within, so a
// look at one point reads the 3 x 3 cells around it, however many balls (or dialog) the table holds.
class Cells {
public:
    Cells(int width, int height, double side) : side_(std::max(1, int(std::ceil(side)))) {
        columns_ = width / side_ + 1;
        rows_ = height / side_ + 1;
        head_.assign(std::size_t(columns_) * std::size_t(rows_), -1);
    }
    void Add(int x, int y, int index) {
        const std::size_t cell = Cell(x / side_, y / side_);
        next_.resize(std::size_t(index) + 1, -1);
        next_[std::size_t(index)] = head_[cell];
        head_[cell] = index;
    }
    // Calls `f(index)` for every centre in the cells around (x, y); stops when it returns true.
    template <typename F>
    bool Any(int x, int y, F f) const {
        const int cx = x / side_, cy = y / side_;
        for (int j = std::max(cy - 1, 0); j <= std::min(cy + 1, rows_ - 1); ++j)
            for (int i = std::max(cx - 1, 0); i <= std::min(cx + 1, columns_ - 1); ++i)
                for (int k = head_[Cell(i, j)]; k >= 0; k = next_[std::size_t(k)])
                    if (f(std::size_t(k))) return true;
        return false;
    }

private:
    std::size_t Cell(int i, int j) const { return std::size_t(j) * std::size_t(columns_) + std::size_t(i); }
    int side_, columns_ = 0, rows_ = 0;
    std::vector<int> head_, next_;
};

// The part of the window where the copy and the bare table can be compared, and per row the running
// count of pixels that differ: most of a table is bare cloth, and a row that is all cloth costs one
// comparison of memory.
class Difference {
public:
    // With `shadowsToo` a shadow differs like anything else; without, its pixels are cloth, and where they
    // lie is kept (Shadows()).
    // Only the rows from `fromRow` to `toRow` (region-relative) are compared; the others count as cloth.
    Difference(const Image& copy, Point origin, const Image& bare, const Rect& area, bool shadowsToo = false,
               int fromRow = 0, int toRow = std::numeric_limits<int>::max())
        : copy_(copy), bare_(bare), origin_(origin) {
        left_ = std::max({area.left, origin.x, 0});
        top_ = std::max({area.top, origin.y, 0});
        right_ = std::min({area.right, origin.x + copy.width, bare.width});
        bottom_ = std::min({area.bottom, origin.y + copy.height, bare.height});
        width_ = std::max(right_ - left_, 0);
        height_ = std::max(bottom_ - top_, 0);
        if (width_ == 0 || height_ == 0) return;
        stride_ = width_ + 1;
        counts_.reset(new std::int32_t[std::size_t(stride_) * std::size_t(height_)]);
        first_.assign(std::size_t(height_), 0);
        last_.assign(std::size_t(height_), 0);
        zeros_.assign(std::size_t(stride_), 0);
        rows_.assign(std::size_t(height_), zeros_.data());  // a row of bare cloth counts nothing
        constexpr int kBlock = 16;
        for (int y = std::max(fromRow, 0); y < height_ && y <= toRow; ++y) {
            const Colour* c = &copy.pixels[std::size_t(top_ + y - origin.y) * std::size_t(copy.width) +
                                           std::size_t(left_ - origin.x)];
            const Colour* b = &bare.pixels[std::size_t(top_ + y) * std::size_t(bare.width) + std::size_t(left_)];
            if (std::memcmp(c, b, sizeof(Colour) * std::size_t(width_)) == 0) continue;
            std::int32_t* row = &counts_[std::size_t(y) * std::size_t(stride_)];
            rows_[std::size_t(y)] = row;
            row[0] = 0;
            std::int32_t n = 0;
            int from = -1, to = 0;
            // Blocks of cloth are filled at once; only blocks with a difference are counted pixel by pixel.
            for (int x0 = 0; x0 < width_; x0 += kBlock) {
                const int length = std::min(kBlock, width_ - x0);
                if (length == kBlock) {  // a fixed count the compiler turns into a few wide operations
                    Colour any = 0;
                    for (int k = 0; k < kBlock; ++k) any |= c[x0 + k] ^ b[x0 + k];
                    if (!any) {
                        for (int k = 0; k < kBlock; ++k) row[x0 + k + 1] = n;
                        continue;
                    }
                }
                for (int k = 0; k < length; ++k) {
                    bool differs = c[x0 + k] != b[x0 + k];
                    if (differs && !shadowsToo && Shadowed(c[x0 + k], b[x0 + k])) {
                        differs = false;
                        shadows_.push_back({x0 + k, y});
                    }
                    if (differs) {
                        if (from < 0) from = x0 + k;
                        to = x0 + k + 1;
                    }
                    n += differs ? 1 : 0;
                    row[x0 + k + 1] = n;
                }
            }
            first_[std::size_t(y)] = from;
            last_[std::size_t(y)] = to;
        }
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    // The differing pixels of row y lie in [First(y), Last(y)); none when the two are equal.
    int First(int y) const { return first_[std::size_t(y)]; }
    int Last(int y) const { return last_[std::size_t(y)]; }

    // Row y's running count: [x] pixels differ left of x.
    const std::int32_t* Counts(int y) const { return rows_[std::size_t(y)]; }

    // Differing pixels in row y from x0 to x1 inclusive, region-relative, clipped to the region.
    int Row(int y, int x0, int x1) const {
        if (y < 0 || y >= height_) return 0;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, width_ - 1);
        if (x1 < x0) return 0;
        const std::int32_t* row = rows_[std::size_t(y)];
        return row[x1 + 1] - row[x0];
    }
    // Part of something over the table (a shadow is not).
    bool Differs(int x, int y) const { return Row(y, x, x) != 0; }
    // Not the bare table's colour at all, shadows too: what the locator's scans see.
    bool Changed(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
        return CopyAt(x, y) != bare_.At(left_ + x, top_ + y);
    }

    Colour CopyAt(int x, int y) const {
        return copy_.At(left_ + x - origin_.x, top_ + y - origin_.y);
    }
    Colour BareAt(int x, int y) const { return bare_.At(left_ + x, top_ + y); }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // The shadowed pixels, region-relative, in scan order.
    const std::vector<Point>& Shadows() const { return shadows_; }

private:
    const Image& copy_;
    const Image& bare_;
    Point origin_;
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0, width_ = 0, height_ = 0, stride_ = 0;
    std::unique_ptr<std::int32_t[]> counts_;
    std::vector<int> first_, last_;
    std::vector<std::int32_t> zeros_;
    std::vector<const std::int32_t*> rows_;
    std::vector<Point> shadows_;
};

// The pixels of a disc of the ball's radius, row by row: the half-width of each row.
struct Disc {
    explicit Disc(double radius) {
        reach = int(std::floor(radius));
        for (int dy = -reach; dy <= reach; ++dy) {
            const int w = int(std::floor(std::sqrt(std::max(radius * radius - double(dy) * dy, 0.0)) + 1e-9));
            half.push_back(w);
            area += 2 * w + 1;
        }
    }
    int Cover(const Difference& diff, int x, int y) const {
        int n = 0;
        if (x < reach || y < reach || x + reach >= diff.Width() || y + reach >= diff.Height()) {
            for (int i = 0; i <= 2 * reach; ++i) n += diff.Row(y + i - reach, x - half[i], x + half[i]);
            return n;
        }
        for (int i = 0; i <= 2 * reach; ++i) {  // wholly inside: no clipping
            const std::int32_t* row = diff.Counts(y + i - reach);
            n += row[x + half[std::size_t(i)] + 1] - row[x - half[std::size_t(i)]];
        }
        return n;
    }
    int reach = 0;
    int area = 0;
    std::vector<int> half;
};

// The sub-pixel offset of a peak from three samples around it.
double PeakOffset(int below, int at, int above) {
    const double curve = 2.0 * at - below - above;
    if (curve <= 0.0) return 0.0;
    return std::clamp((above - below) / (2.0 * curve), -0.5, 0.5);
}

// The pixels of equal best cover joined to the pick (a stretched window's blended rim makes the disc a
// little wider than the ball, so several positions cover it whole): their middle. False for one pixel.
bool PlateauMiddle(const Difference& diff, const Disc& disc, int x, int y, int best, double& mx, double& my) {
    constexpr int kReach = 4;
    constexpr int kSide = 2 * kReach + 1;
    signed char seen[kSide][kSide] = {};  // 0 not looked at, 1 on the plateau, -1 not
    int queue[kSide * kSide][2];
    int head = 0, tail = 0, n = 0;
    double sx = 0.0, sy = 0.0;
    seen[kReach][kReach] = 1;
    queue[tail][0] = 0;
    queue[tail++][1] = 0;
    while (head < tail) {
        const int dx = queue[head][0], dy = queue[head++][1];
        ++n;
        sx += dx;
        sy += dy;
        for (const auto& [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = dx + ox, ny = dy + oy;
            if (std::abs(nx) > kReach || std::abs(ny) > kReach || seen[ny + kReach][nx + kReach]) continue;
            const bool on = disc.Cover(diff, x + nx, y + ny) == best;
            seen[ny + kReach][nx + kReach] = on ? 1 : -1;
            if (on) {
                queue[tail][0] = nx;
                queue[tail++][1] = ny;
            }
        }
    }
    if (n <= 1) return false;
    mx = x + sx / n;
    my = y + sy / n;
    return true;
}

// The locator's scan along a row or column from the cursor: the distance to the first unchanged pixel
// past the ball's edge, starting at the whole radius and going out or in from there.
int ScanToCloth(const Difference& diff, int x, int y, int stepX, int stepY, int start, int limit) {
    auto cloth = [&](int d) { return !diff.Changed(x + stepX * d, y + stepY * d); };
    if (!cloth(start)) {
        for (int d = start + 1; d <= limit; ++d)
            if (cloth(d)) return d;
        return -1;
    }
    for (int d = start - 1; d > 0; --d)
        if (!cloth(d)) return d + 1;
    return -1;
}

std::int64_t HalfEven(std::int64_t n) { return std::int64_t(RoundHalfEven(double(n) / 2.0)); }

// Where the locator puts the centre of this ball with the cursor on the fitted centre: the middle of
// the horizontal chord, then of the vertical chord through it, halves to the even neighbour.
bool ChordCentre(const Difference& diff, double radius, double fx, double fy, double& cx, double& cy) {
    const int px = int(RoundHalfEven(fx)), py = int(RoundHalfEven(fy));
    const int start = int(std::floor(radius));
    const int limit = int(std::ceil(radius)) * 3;
    const int left = ScanToCloth(diff, px, py, -1, 0, start, limit);
    const int right = ScanToCloth(diff, px, py, 1, 0, start, limit);
    if (left < 0 || right < 0) return false;
    const std::int64_t x = px - HalfEven(std::int64_t(left) - right);
    const int up = ScanToCloth(diff, int(x), py, 0, -1, start, limit);
    const int down = ScanToCloth(diff, int(x), py, 0, 1, start, limit);
    if (up < 0 || down < 0) return false;
    cx = double(x);
    cy = double(py - HalfEven(std::int64_t(up) - down));
    return true;
}

double Distance2(double ax, double ay, double bx, double by) {
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// The share of the ring just outside `self` that differs from the bare table and is not part of
// another kept ball.
double UnexplainedRing(const Difference& diff, const std::vector<Found>& found, std::size_t self, double radius) {
    const Found& f = found[self];
    const double inner = radius + kRingFrom, outer = radius + kRingTo;
    const double claim = (radius + kNeighbourRimPixels) * (radius + kNeighbourRimPixels);
    const int reach = int(std::ceil(outer));
    const int cx = int(std::lround(f.x)), cy = int(std::lround(f.y));
    int ring = 0, unexplained = 0;
    for (int dy = -reach; dy <= reach; ++dy) {
        for (int dx = -reach; dx <= reach; ++dx) {
            const double d2 = Distance2(cx + dx, cy + dy, f.x, f.y);
            if (d2 < inner * inner || d2 > outer * outer) continue;
            ++ring;
            if (!diff.Differs(cx + dx, cy + dy)) continue;
            bool claimed = false;
            for (const std::size_t j : f.near)
                if (found[j].kept && Distance2(cx + dx, cy + dy, found[j].x, found[j].y) <= claim) {
                    claimed = true;
                    break;
                }
            if (!claimed) ++unexplained;
        }
    }
    return ring ? double(unexplained) / ring : 0.0;
}

// Every pixel whose disc is covered enough, best first; anything within the same ball of one already
// taken is that ball. The middle row is checked first, which rules out almost all of the table for one
// subtraction.
void Detect(const Difference& diff, const Disc& disc, std::vector<Found>& found, Cells& taken, double same,
            bool byShape) {
    const int need = int(std::ceil(kMinCover * disc.area));
    const int mid = disc.half[std::size_t(disc.reach)];
    const int midNeed = int(std::ceil(kMinCover * (2 * mid + 1)));
    struct Candidate {
        int x, y, cover;
    };
    std::vector<Candidate> candidates;
    for (int y = 0; y < diff.Height(); ++y) {
        if (diff.Row(y, 0, diff.Width() - 1) < midNeed) continue;
        // The middle row's chord first: away from the region's edges without clipping.
        const std::int32_t* row = diff.Counts(y);
        const int first = diff.First(y), last = diff.Last(y);
        const int inFrom = std::max(first, mid), inTo = std::min(last, diff.Width() - 1 - mid);
        for (int x = first; x < last; ++x) {
            if (x >= inFrom && x < inTo) {
                // Skip ahead to the next pixel whose chord is covered enough.
                while (x < inTo && row[x + mid + 1] - row[x - mid] < midNeed) ++x;
                if (x == inTo) {
                    --x;
                    continue;
                }
            } else if (row[std::min(x + mid, diff.Width() - 1) + 1] - row[std::max(x - mid, 0)] < midNeed) {
                continue;
            }
            const int cover = disc.Cover(diff, x, y);
            if (cover >= need) candidates.push_back({x, y, cover});
        }
    }
    // Best cover first, in scan order among equals: by counting, as a dialog over the table makes
    // hundreds of thousands of them.
    {
        std::vector<int> start(std::size_t(disc.area - need + 2), 0);
        for (const Candidate& c : candidates) ++start[std::size_t(disc.area - c.cover) + 1];
        for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        std::vector<Candidate> sorted(candidates.size());
        for (const Candidate& c : candidates) sorted[std::size_t(start[std::size_t(disc.area - c.cover)]++)] = c;
        candidates = std::move(sorted);
    }
    for (const Candidate& c : candidates) {
        if (taken.Any(c.x, c.y, [&](std::size_t k) { return Distance2(c.x, c.y, found[k].ix, found[k].iy) < same * same; }))
            continue;
        taken.Add(c.x, c.y, int(found.size()));
        Found f;
        f.ix = c.x;
        f.iy = c.y;
        f.byShape = byShape;
        if (!PlateauMiddle(diff, disc, c.x, c.y, c.cover, f.x, f.y)) {
            f.x = c.x + PeakOffset(disc.Cover(diff, c.x - 1, c.y), c.cover, disc.Cover(diff, c.x + 1, c.y));
            f.y = c.y + PeakOffset(disc.Cover(diff, c.x, c.y - 1), c.cover, disc.Cover(diff, c.x, c.y + 1));
        }
        found.push_back(f);
    }
}

// The share of the face's pixels that show the same colour as their right-hand neighbour: high for a ball
// drawn flat, low for a shaded one, whose colour changes from pixel to pixel.
double FlatShare(const Difference& diff, double x, double y, double radius) {
    const double reach = kFaceReach * radius;
    int pairs = 0, same = 0;
    for (int py = int(std::floor(y - reach)); py <= int(std::ceil(y + reach)); ++py) {
        const double dy = py - y;
        if (dy * dy > reach * reach || py < 0 || py >= diff.Height()) continue;
        const double half = std::sqrt(reach * reach - dy * dy);
        const int from = std::max(int(std::ceil(x - half)), 0), to = std::min(int(std::floor(x + half)), diff.Width() - 1);
        for (int px = from; px < to; ++px) {
            ++pairs;
            same += diff.CopyAt(px, py) == diff.CopyAt(px + 1, py) ? 1 : 0;
        }
    }
    return pairs ? double(same) / pairs : 1.0;
}

// The centre of a shaded ball from its outline: every place where the ball's pixels meet what is not a
// ball (the cloth, a shadow, a pocket) going outwards from the centre, fitted with a circle. The fitted
// radius takes up how far a blended edge reaches, so only the centre counts; the outline's parts that
// touch another ball or run into the cue line drop out, as they have no such edge.
// With `fixedR` above 0 the circle's radius is that (an outline seen over part of its round only pins
// the centre with the radius known); `fittedR` receives the radius found.
template <typename Keep>
bool FitOutline(const Difference& diff, double radius, double& x, double& y, double maxMove, Keep keep,
                double fixedR = 0.0, double* fittedR = nullptr) {
    struct Edge {
        double x, y;
    };
    std::vector<Edge> edges;
    const double inner = std::max(radius - 3.0 - maxMove, 1.0), outer = radius + 3.0 + maxMove;
    for (int py = int(std::floor(y - outer)); py <= int(std::ceil(y + outer)); ++py)
        for (int px = int(std::floor(x - outer)); px <= int(std::ceil(x + outer)); ++px) {
            const double d2 = Distance2(px, py, x, y);
            if (d2 < inner * inner || d2 > outer * outer || !diff.Differs(px, py)) continue;
            const double d = std::sqrt(d2);
            for (const auto& [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                if (diff.Differs(px + ox, py + oy)) continue;
                if ((ox * (px - x) + oy * (py - y)) / d < 0.5) continue;  // not outwards
                if (!keep(px, py, ox, oy)) continue;
                edges.push_back({px + 0.5 * ox, py + 0.5 * oy});
            }
        }
    double cx = x, cy = y, r = fixedR > 0.0 ? fixedR : radius + 0.5;
    std::vector<bool> use(edges.size(), true);
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step < 6; ++step) {
            // Gauss-Newton on (cx, cy, r): the normal equations of the distances' misfits.
            double a[3][3] = {}, g[3] = {};
            int n = 0;
            for (std::size_t i = 0; i < edges.size(); ++i) {
                if (!use[i]) continue;
                const double dx = edges[i].x - cx, dy = edges[i].y - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d < 1e-9) continue;
                const double j[3] = {-dx / d, -dy / d, -1.0}, res = d - r;
                for (int u = 0; u < 3; ++u) {
                    g[u] += j[u] * res;
                    for (int v = 0; v < 3; ++v) a[u][v] += j[u] * j[v];
                }
                ++n;
            }
            if (n < 12) return false;
            if (fixedR > 0.0) {
                a[2][0] = a[2][1] = a[0][2] = a[1][2] = 0.0;
                a[2][2] = 1.0;
                g[2] = 0.0;
            }
            const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
            if (std::abs(det) < 1e-9) return false;
            double delta[3];
            for (int u = 0; u < 3; ++u) {  // Cramer's rule for a * delta = -g
                double m[3][3];
                for (int i = 0; i < 3; ++i)
                    for (int k = 0; k < 3; ++k) m[i][k] = k == u ? -g[i] : a[i][k];
                delta[u] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                            m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / det;
            }
            cx += delta[0];
            cy += delta[1];
            r += delta[2];
        }
        // What lies off the circle (a neighbour's rim, the cue line beside the edge) is left out.
        for (std::size_t i = 0; i < edges.size(); ++i)
            use[i] = std::abs(std::sqrt(Distance2(edges[i].x, edges[i].y, cx, cy)) - r) <= 1.0;
    }
    if (!(std::abs(r - radius) < 2.5) || Distance2(cx, cy, x, y) > maxMove * maxMove) return false;
    x = cx;
    y = cy;
    if (fittedR) *fittedR = r;
    return true;
}

// What the face of the ball at (x, y) shows: its white share, the white of its caps, the mean of its white
// pixels and its own colour. The own colour leaves out the white (a number circle, a stripe's caps), the
// highlight (paler than the rest) and the rim's shading (the brighter part of what is left is taken).
struct FaceRead {
    double whiteShare = 0.0;
    double capsShare = 0.0;  // of the ring between the number circle and the rim
    Colour white = 0;
    Colour body = 0;
    bool hasBody = false;
};
FaceRead ReadFace(const Difference& diff, double x, double y, double radius) {
    FaceRead out;
    const double reach = kFaceReach * radius, capsFrom = kCapsFrom * radius;
    int inside = 0, white = 0, ring = 0, ringWhite = 0;
    std::int64_t sum[3] = {};
    std::vector<Colour> rest;
    rest.reserve(std::size_t(4.0 * reach * reach) + 8);
    for (int py = int(std::floor(y - reach)); py <= int(std::ceil(y + reach)); ++py) {
        const double dy = py - y;
        if (dy * dy > reach * reach || py < 0 || py >= diff.Height()) continue;
        const double half = std::sqrt(reach * reach - dy * dy);
        const int from = std::max(int(std::ceil(x - half)), 0), to = std::min(int(std::floor(x + half)), diff.Width() - 1);
        for (int px = from; px <= to; ++px) {
            const Colour c = diff.CopyAt(px, py);
            ++inside;
            const bool inRing = (px - x) * (px - x) + dy * dy >= capsFrom * capsFrom;
            ring += inRing ? 1 : 0;
            if (!NearWhite(c)) {
                rest.push_back(c);
                continue;
            }
            ++white;
            ringWhite += inRing ? 1 : 0;
            for (int k = 0; k < 3; ++k) sum[k] += Channel(c, k);
        }
    }
    out.whiteShare = inside ? double(white) / inside : 0.0;
    out.capsShare = ring ? double(ringWhite) / ring : 0.0;
    if (white > 0)
        for (int k = 0; k < 3; ++k) out.white |= Colour((sum[k] + white / 2) / white) << (8 * k);
    if (rest.empty()) return out;
    // The highlight and the blend into white raise the lowest channel above the face's own.
    auto lowest = [](Colour c) { return std::min({Channel(c, 0), Channel(c, 1), Channel(c, 2)}); };
    std::vector<int> lows;
    lows.reserve(rest.size());
    for (const Colour c : rest) lows.push_back(lowest(c));
    std::nth_element(lows.begin(), lows.begin() + std::ptrdiff_t(lows.size() / 2), lows.end());
    const int limit = lows[lows.size() / 2] + 10;
    std::vector<Colour> face;
    for (const Colour c : rest)
        if (lowest(c) <= limit) face.push_back(c);
    // The least shaded part of it: the brighter two fifths.
    auto brightness = [](Colour c) { return Channel(c, 0) + Channel(c, 1) + Channel(c, 2); };
    const std::size_t take = std::max<std::size_t>(1, face.size() * 2 / 5);
    std::nth_element(face.begin(), face.begin() + std::ptrdiff_t(take - 1), face.end(),
                     [&](Colour a, Colour b) { return brightness(a) > brightness(b); });
    std::int64_t body[3] = {};
    for (std::size_t i = 0; i < take; ++i)
        for (int k = 0; k < 3; ++k) body[k] += Channel(face[i], k);
    for (int k = 0; k < 3; ++k)
        out.body |= Colour((body[k] + std::int64_t(take) / 2) / std::int64_t(take)) << (8 * k);
    out.hasBody = true;
    return out;
}

// The balls found among the shadows get their centres from the part of their outline that meets the
// cloth. All shadows fall the same way: the way the found balls' shadows lie from them. Where a ball's
// own shadow lies beyond it, its outline is the shadow's, so only the side away from the shadow counts,
// with the radius the other shaded balls' outlines showed. Without such balls, a ball's edge is told
// from a shadow's by its sharpness: just inside it the ball's rim is dark, while a shadow fades in.
// What then has more unexplained change than a ball's own shadow leaves around it (a dimmed table) is no
// ball.
void FitByShape(const Difference& diff, const Difference& all, double radius, std::vector<Found>& found,
                std::vector<double> outlineRadii) {
    const double reach = ShadowReach(radius);
    double sx = 0.0, sy = 0.0;
    std::size_t n = 0;
    for (const Point& p : diff.Shadows())
        for (const Found& f : found) {
            if (!f.kept || f.byShape || Distance2(p.x, p.y, f.x, f.y) > reach * reach) continue;
            sx += p.x - f.x;
            sy += p.y - f.y;
            ++n;
        }
    const double length = std::hypot(sx, sy);
    const bool lit = n > 0 && length > 0.5 * double(n);  // the shadows lie clearly one way
    const double ux = lit ? sx / length : 0.0, uy = lit ? sy / length : 0.0;
    double fixedR = 0.0;
    if (!outlineRadii.empty()) {
        std::nth_element(outlineRadii.begin(), outlineRadii.begin() + std::ptrdiff_t(outlineRadii.size() / 2), outlineRadii.end());
        fixedR = outlineRadii[outlineRadii.size() / 2];
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        Found& f = found[i];
        if (!f.byShape) continue;
        const double x0 = f.x, y0 = f.y;
        int deepest = 1;
        auto sharp = [&](int px, int py, int ox, int oy) {
            for (int in = 1; in <= deepest; ++in) {  // a pixel further in (on a stretched window, two)
                const int ix = px - in * ox, iy = py - in * oy;
                if (!all.Inside(ix, iy)) return false;
                const Colour c = all.CopyAt(ix, iy), b = all.BareAt(ix, iy);
                if (!Shadowed(c, b)) return true;
                int cs = 0, bs = 0;
                for (int k = 0; k < 3; ++k) {
                    cs += Channel(c, k);
                    bs += Channel(b, k);
                }
                if (cs <= kSharpEdgeShare * bs) return true;
            }
            return false;
        };
        auto awayFromShadow = [&](int px, int py, int, int) {
            const double dx = px - x0, dy = py - y0, d = std::hypot(dx, dy);
            return d > 0.0 && (dx * ux + dy * uy) / d < -0.3;
        };
        // The disc that fits the ball and its shadow lies up to half the shadow's offset off the ball.
        bool fitted = lit && fixedR > 0.0 ? FitOutline(all, radius, f.x, f.y, 0.5 * radius, awayFromShadow, fixedR)
                                           : FitOutline(all, radius, f.x, f.y, 0.5 * radius, sharp);
        if (!fitted && !(lit && fixedR > 0.0)) {
            deepest = 2;  // a stretched window blurs the rim: look a little deeper for its darkness
            fitted = FitOutline(all, radius, f.x, f.y, 0.5 * radius, sharp);
        }
        if (!fitted || UnexplainedRing(all, found, i, radius) > kMaxShadowedRing) f.kept = false;
    }
}

}  // namespace

bool NearWhite(Colour colour) {
    const int r = int(colour & 0xFF), g = int((colour >> 8) & 0xFF), b = int((colour >> 16) & 0xFF);
    const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
    return lo >= kWhiteFloor && hi - lo <= kWhiteSpread;
}

BallMap MapBalls(const Image& copy, Point copyOrigin, const Image& bare, const Rect& playArea, double radius,
                 int tableKind) {
    BallMap map;
    if (copy.width <= 0 || copy.height <= 0 || bare.width <= 0 || bare.height <= 0 || !(radius >= 1.0))
        return map;
    map.taken = true;
    const Difference diff(copy, copyOrigin, bare, playArea);
    if (diff.Width() == 0 || diff.Height() == 0) return map;
    const Disc disc(radius);

    std::vector<Found> found;
    const double same = kSameBallRadii * radius;
    Cells taken(diff.Width(), diff.Height(), same);
    Detect(diff, disc, found, taken, same, false);

    // A ball whose colour is that of shadowed cloth (the green ball on the green cloth) is all shadow to
    // the first look. It is told from a shadow by its shape: a shadow reaches at most a few pixels beyond
    // its ball, so a whole disc of such pixels away from every ball found is a ball. Its centre comes from
    // the edge it shows against the cloth: a ball's edge is sharp and its rim dark, while a shadow fades
    // out over a few pixels, lightest at its edge.
    const double shadowReach = ShadowReach(radius);
    std::size_t unclaimed = 0;
    int fromRow = diff.Height(), toRow = -1;  // where the unclaimed shadows lie
    std::vector<int> shadowed(found.size(), 0);  // shadow pixels around each ball
    Cells balls(diff.Width(), diff.Height(), shadowReach);
    for (std::size_t i = 0; i < found.size(); ++i) balls.Add(found[i].ix, found[i].iy, int(i));
    for (const Point& p : diff.Shadows())
        if (!balls.Any(p.x, p.y, [&](std::size_t k) {
                if (Distance2(p.x, p.y, found[k].x, found[k].y) >= shadowReach * shadowReach) return false;
                ++shadowed[k];
                return true;
            })) {
            ++unclaimed;
            fromRow = std::min(fromRow, p.y);
            toRow = std::max(toRow, p.y);
        }
    std::unique_ptr<Difference> all;
    if (unclaimed * 4 >= std::size_t(disc.area)) {
        const int margin = int(std::ceil(2.0 * radius)) + 2;
        all = std::make_unique<Difference>(copy, copyOrigin, bare, playArea, true, fromRow - margin, toRow + margin);
        Detect(*all, disc, found, taken, same, true);
    }

    // A neighbour's rim reaches a ring when the two centres are closer than both radii, the ring's width
    // and the rim's blend.
    const double reach = 2.0 * radius + kRingTo + kNeighbourRimPixels + 1.0;
    Cells around(diff.Width(), diff.Height(), reach + 8.0);  // filed by whole pixel, up to 4 off the centre
    for (std::size_t i = 0; i < found.size(); ++i) around.Add(found[i].ix, found[i].iy, int(i));
    for (std::size_t i = 0; i < found.size(); ++i)
        around.Any(found[i].ix, found[i].iy, [&](std::size_t k) {
            if (k != i && Distance2(found[i].x, found[i].y, found[k].x, found[k].y) <= reach * reach)
                found[i].near.push_back(k);
            return false;
        });

    // What is not surrounded by cloth or by other balls is no ball; dropping one can leave its
    // neighbours unexplained too (the inside of a dialog), so this runs until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (!found[i].kept || found[i].byShape) continue;
            if (UnexplainedRing(diff, found, i, radius) > kMaxUnexplainedRing) {
                found[i].kept = false;
                changed = true;
            }
        }
    }

    // A shaded or shadowed ball's centre comes from its outline, to a fraction of a pixel, wherever it
    // lies. A ball drawn flat with no other ball near it gets the locator's centre, so the two agree to the pixel; a
    // chord that runs on into something else (the cue line along a row) leaves the fitted centre.
    const double apart = 2.0 * radius + 3.0;
    std::vector<double> outlineRadii;  // how far the shaded balls' outlines reach
    for (std::size_t i = 0; i < found.size(); ++i) {
        Found& f = found[i];
        if (!f.kept) continue;
        if (f.byShape) continue;
        // A ball with a shadow beside it has no chord the locator could agree with.
        if (shadowed[i] * 4 >= disc.area || FlatShare(diff, f.x, f.y, radius) < kFlatShare) {
            double r = 0.0;
            if (FitOutline(diff, radius, f.x, f.y, 2.0, [](int, int, int, int) { return true; }, 0.0, &r))
                outlineRadii.push_back(r);
            continue;
        }
        bool alone = true;
        for (const std::size_t j : f.near)
            alone = alone && (!found[j].kept || Distance2(f.x, f.y, found[j].x, found[j].y) > apart * apart);
        double cx = 0.0, cy = 0.0;
        if (alone && ChordCentre(diff, radius, f.x, f.y, cx, cy) && std::abs(cx - f.x) <= 1.5 &&
            std::abs(cy - f.y) <= 1.5) {
            f.x = cx;
            f.y = cy;
        }
    }

    if (all) FitByShape(diff, *all, radius, found, outlineRadii);

    for (const Found& f : found) {
        if (!f.kept) continue;
        MappedBall ball;
        ball.x = f.x + diff.Left();
        ball.y = f.y + diff.Top();
        ball.radius = radius;
        // The face is read around the centre; its white is averaged over the white pixels only, so the cue
        // stick or the game's cue line over part of the cue ball leaves it as white as it is.
        const FaceRead face = ReadFace(diff, f.x, f.y, radius);
        ball.whiteShare = face.whiteShare;
        ball.face = face.white;
        ball.body = face.body;
        ball.kind = face.hasBody ? ClassifyFace(face.body, face.capsShare >= kStripeWhiteShare, tableKind)
                                 : BallKind::Unknown;
        map.balls.push_back(ball);
    }
    std::sort(map.balls.begin(), map.balls.end(), [](const MappedBall& a, const MappedBall& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    // Of the white enough balls, the whitest face: the least tinted, then the brightest (a shaded ball's
    // white is darker, a pale ball's tint stays however it is shaded); equal faces keep the first in
    // reading order.
    auto offWhite = [](Colour c) {
        const int hi = std::max({Channel(c, 0), Channel(c, 1), Channel(c, 2)});
        const int lo = std::min({Channel(c, 0), Channel(c, 1), Channel(c, 2)});
        return (hi > 0 ? 1020.0 * (hi - lo) / hi : 1020.0) + (255 - hi);
    };
    for (std::size_t i = 0; i < map.balls.size(); ++i)
        if (map.balls[i].whiteShare >= kCueWhiteShare &&
            (map.cueBall < 0 || offWhite(map.balls[i].face) < offWhite(map.balls[std::size_t(map.cueBall)].face)))
            map.cueBall = int(i);
    if (map.cueBall >= 0) map.balls[std::size_t(map.cueBall)].kind = BallKind::Cue;
    return map;
}

}  // namespace qjx
