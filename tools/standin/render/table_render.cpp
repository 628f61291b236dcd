#include "standin/render/table_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "aim/ball_classes.h"

namespace qjx::standin {

std::uint32_t Mix(std::uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    v ^= v >> 16;
    return v;
}

namespace {

// Colours are 0x00BBGGRR like everywhere in the program.
constexpr Colour kBodyColour = 0x3C3026;       // window background around the table
constexpr Colour kTitleLineColour = 0x9A7A2E;  // the title band's lower edge
constexpr Colour kButtonColour = 0xB08E3C;     // the title band's two buttons
constexpr Colour kGlyphColour = 0x4A3406;
constexpr Colour kRailEdgeColour = 0x0C0A08;   // a thin dark line round the rail
constexpr Colour kPocketColour = 0x0E0E0E;
constexpr Colour kPocketRimColour = 0x2A2A2A;
constexpr Colour kGreenCloth = 0x2F8F2A;
constexpr Colour kGreenCushion = 0x237022;
constexpr Colour kBlueCloth = 0x8F5A2A;
constexpr Colour kBlueCushion = 0x70461F;
// The felt: a shade of no built-in table, each pixel a little off it in every channel.
constexpr Colour kFeltCloth = 0x3C7A52;
constexpr Colour kFeltCushion = 0x2E5E40;
constexpr Colour kOtherPoolRail = 0x2A4E80;    // kind 4's rail on a non-green cloth: no pool confirmation
constexpr Colour kPanelColour = 0x2A221B;
constexpr Colour kBarColour = 0x5A5A5A;
constexpr Colour kBarFillColour = 0x1E1EB4;
// The game's non-green kind-probe colours, one picked per kind.
constexpr Colour kNonGreenProbe[5] = {0, 0x1F1716, 0x425C94, 0x415D92, 0x161310};
constexpr Colour kBallColours[] = {kWhiteBallColour, 0x1C1CC8, 0x20D0F0, 0xC04020, 0x101010,
                                   0xA080F0, 0x204070, 0x30A030, 0x1080F0, 0x802080};

constexpr int kTitleHeight = 24;
constexpr int kRailCorner = 14;

const TableLayout kLayouts[5] = {
    {800, 600, {35, 400, 765}, {58, 50, 58}, {430, 438, 430}, 10.2, {3, 26, 797, 462}},
    {800, 600, {35, 400, 765}, {58, 50, 58}, {430, 438, 430}, 10.2, {3, 26, 797, 462}},
    {1024, 768, {44, 513, 981}, {67, 58, 67}, {544, 553, 544}, 13.2, {1, 24, 1024, 587}},
    {800, 600, {56, 400, 743}, {81, 72, 81}, {412, 418, 412}, 12.6, {4, 27, 796, 464}},
    {1024, 768, {72, 512, 952}, {95, 83, 95}, {520, 530, 520}, 16.0, {4, 40, 1020, 588}},
};

int ValidKind(int kind) { return kind >= 1 && kind <= 4 ? kind : 1; }

void FillRect(Image& img, int left, int top, int right, int bottom, Colour c) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, img.width);
    bottom = std::min(bottom, img.height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) img.At(x, y) = c;
}

// A rectangle with quarter-circle corners of radius `r`.
void FillRoundRect(Image& img, const Rect& rc, int r, Colour c) {
    for (int y = std::max(rc.top, 0); y < std::min(rc.bottom, img.height); ++y) {
        if (y >= rc.top + r && y < rc.bottom - r) {  // between the corners: the whole row
            FillRect(img, rc.left, y, rc.right, y + 1, c);
            continue;
        }
        for (int x = std::max(rc.left, 0); x < std::min(rc.right, img.width); ++x) {
            const int cx = x < rc.left + r ? rc.left + r : (x >= rc.right - r ? rc.right - 1 - r : x);
            const int cy = y < rc.top + r ? rc.top + r : (y >= rc.bottom - r ? rc.bottom - 1 - r : y);
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= r * r) img.At(x, y) = c;
        }
    }
}

void FillDisc(Image& img, int cx, int cy, int r, Colour c) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if (img.Contains(x, y) && (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.At(x, y) = c;
}

Colour Lighten(Colour c) {
    Colour out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const Colour ch = (c >> shift) & 0xFF;
        out |= ((ch + 0xFF) / 2) << shift;
    }
    return out;
}

// A rectangle of `base` with a fine texture: every channel of every pixel raised by 0..3.
void FillFelt(Image& img, int left, int top, int right, int bottom, Colour base) {
    for (int y = std::max(top, 0); y < std::min(bottom, img.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, img.width); ++x)
            img.At(x, y) = base + (Mix(std::uint32_t(y) * 4099u + std::uint32_t(x)) & 0x030303u);
}

// The game's cue line: one pixel wide, from the cue ball's edge towards `target`, at most
// kCueLineLength long and never past the target; nothing when the target lies inside the ball.
void DrawCueLine(Image& img, const Image& bare, const Ball& cue, Point target, double radius) {
    const double dx = target.x - cue.x, dy = target.y - cue.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d <= radius + 1) return;
    const double end = std::min(d, radius + 1 + kCueLineLength);
    const double sx = cue.x + dx * (radius + 1) / d, sy = cue.y + dy * (radius + 1) / d;
    const double ex = cue.x + dx * end / d, ey = cue.y + dy * end / d;
    // One pixel per column or row, whichever the line runs along more: a line one pixel thick.
    const int steps = int(std::ceil(std::max(std::abs(ex - sx), std::abs(ey - sy))));
    for (int i = 0; i <= steps; ++i) {
        const double f = steps ? double(i) / steps : 0.0;
        const int x = int(std::lround(sx + (ex - sx) * f)), y = int(std::lround(sy + (ey - sy) * f));
        if (!img.Contains(x, y)) break;
        img.At(x, y) = kCueLineColour == bare.At(x, y) ? kCueLineColour ^ 0x000001 : kCueLineColour;
    }
}

// The sprite style's default colours after the cue ball: the table's own set.
Colour SpriteDefault(int kind, std::size_t i) {
    if (i == 0) return kSpriteWhite;
    static constexpr BallKind kSnooker[] = {BallKind::Red,  BallKind::Yellow, BallKind::Green, BallKind::Brown,
                                            BallKind::Blue, BallKind::Pink,   BallKind::Black};
    if (kind <= 2) return ReferenceColour(kSnooker[(i - 1) % std::size(kSnooker)]);
    return ReferenceColour(PoolBall(int((i - 1) % 8) + 1));
}

double Channel(Colour c, int k) { return double((c >> (8 * k)) & 0xFF); }

// The cloth beneath every ball's shadow darkened; where shadows overlap, the darkest of them.
void DrawShadows(Image& img, const Scene& scene, double radius) {
    const Shadow& sh = *scene.shadow;
    const double dark = 1.0 - std::clamp(sh.percent, 0, 100) / 100.0;
    constexpr double kSoft = 1.25;  // half the soft edge
    std::vector<double> keep(img.pixels.size(), 1.0);
    for (const Ball& b : scene.balls) {
        const double sx = CentreX(b) + sh.dx, sy = CentreY(b) + sh.dy;
        const int reach = int(std::ceil(radius + kSoft)) + 1;
        for (int y = int(sy) - reach; y <= int(sy) + reach; ++y)
            for (int x = int(sx) - reach; x <= int(sx) + reach; ++x) {
                if (!img.Contains(x, y)) continue;
                const double d = std::hypot(x - sx, y - sy);
                const double t = std::clamp((radius + kSoft - d) / (2.0 * kSoft), 0.0, 1.0);
                const double w = t * t * (3.0 - 2.0 * t);  // smooth from the outer edge in
                double& k = keep[std::size_t(y) * std::size_t(img.width) + std::size_t(x)];
                k = std::min(k, 1.0 - dark * w);
            }
    }
    for (std::size_t i = 0; i < img.pixels.size(); ++i) {
        if (keep[i] >= 1.0) continue;
        Colour c = 0;
        for (int k = 0; k < 3; ++k) c |= Colour(std::lround(Channel(img.pixels[i], k) * keep[i])) << (8 * k);
        img.pixels[i] = c;
    }
}

// One sprite ball: each pixel mixes the ball's colour at 4 x 4 points with what lies beneath, by how many
// of the points fall on the ball.
void DrawSprite(Image& img, const Image& bare, const Ball& b, Colour colour, bool numbered, double radius) {
    const double cx = CentreX(b), cy = CentreY(b);
    constexpr int kSamples = 4;
    constexpr double kCircle = 0.42;  // the number circle's radius, of the ball's
    const double hx = -0.4 * radius, hy = -0.4 * radius, hr = 0.32 * radius;  // the highlight
    const int reach = int(std::ceil(radius)) + 1;
    for (int y = int(std::floor(cy)) - reach; y <= int(std::floor(cy)) + reach; ++y)
        for (int x = int(std::floor(cx)) - reach; x <= int(std::floor(cx)) + reach; ++x) {
            if (!img.Contains(x, y)) continue;
            double sum[3] = {}, inside = 0;
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    const double dx = x + (i + 0.5) / kSamples - 0.5 - cx, dy = y + (j + 0.5) / kSamples - 0.5 - cy;
                    const double rho = std::hypot(dx, dy) / radius;
                    if (rho > 1.0) continue;
                    ++inside;
                    const bool white = (b.striped && std::abs(dy) > 0.5 * radius) || (numbered && rho <= kCircle);
                    const Colour base = white ? kSpriteWhite : colour;
                    const double shade = 1.0 - 0.5 * rho * rho * rho * rho;
                    const double h2 = ((dx - hx) * (dx - hx) + (dy - hy) * (dy - hy)) / (hr * hr);
                    const double shine = 0.75 * std::max(0.0, 1.0 - h2) * std::max(0.0, 1.0 - h2);
                    for (int k = 0; k < 3; ++k) {
                        const double v = Channel(base, k) * shade;
                        sum[k] += v + (255.0 - v) * shine;
                    }
                }
            if (inside == 0) continue;
            const Colour under = img.At(x, y);
            const double total = kSamples * kSamples;
            Colour c = 0;
            for (int k = 0; k < 3; ++k)
                c |= Colour(std::lround((sum[k] + Channel(under, k) * (total - inside)) / total)) << (8 * k);
            // No ball pixel equals the bare table beneath it.
            if (c == bare.At(x, y)) c ^= 0x000001;
            img.At(x, y) = c;
        }
}

void DrawTitleBand(Image& img) {
    FillRect(img, 0, 0, img.width, kTitleHeight - 1, kFrameColour);
    FillRect(img, 0, kTitleHeight - 1, img.width, kTitleHeight, kTitleLineColour);
    // Minimise and close buttons at the right end.
    for (int i = 0; i < 2; ++i) {
        const int left = img.width - 44 + 22 * i;
        FillRect(img, left, 4, left + 16, 20, kButtonColour);
        if (i == 0) {
            FillRect(img, left + 4, 14, left + 12, 16, kGlyphColour);
        } else {
            for (int d = 0; d < 8; ++d) {
                img.At(left + 4 + d, 8 + d) = kGlyphColour;
                img.At(left + 11 - d, 8 + d) = kGlyphColour;
            }
        }
    }
}

void DrawBottomPanel(Image& img, int top) {
    FillRect(img, 0, top + 8, img.width, img.height - 8, kPanelColour);
    const int barLeft = img.width / 2 - 150, barTop = img.height - 48;
    FillRect(img, barLeft, barTop, barLeft + 300, barTop + 16, kBarColour);
    FillRect(img, barLeft + 2, barTop + 2, barLeft + 120, barTop + 14, kBarFillColour);
}

}  // namespace

const TableLayout& LayoutOf(int kind) { return kLayouts[ValidKind(kind)]; }

Colour KindProbeColour(const Scene& scene) {
    const int kind = ValidKind(scene.kind);
    if (scene.probe) return *scene.probe;
    switch (scene.cloth) {
    case Cloth::Green:
    case Cloth::Felt: return kKindColours[kind];
    case Cloth::NonGreen: return kNonGreenProbe[kind];
    case Cloth::Unknown: return kKindColours[kind] ^ 0x010000;  // one bit off: matches nothing
    }
    return kKindColours[kind];
}

Image RenderTable(const Scene& scene) {
    const int kind = ValidKind(scene.kind);
    const TableLayout& t = kLayouts[kind];
    const bool felt = scene.cloth == Cloth::Felt;
    const bool green = scene.cloth == Cloth::Green || felt;
    const Colour probe = KindProbeColour(scene);
    // On the enlarged pool table the kind probe lies above the rail, on the dark window background, and
    // the rail itself carries the confirming colour.
    const Colour background = kind == 4 ? probe : kBodyColour;
    const Colour rail = kind == 4 ? (green ? kPoolConfirmColour : kOtherPoolRail) : probe;

    Image img(t.windowWidth, t.windowHeight, background);
    DrawTitleBand(img);
    DrawBottomPanel(img, t.rail.bottom);

    FillRoundRect(img, t.rail, kRailCorner, kRailEdgeColour);
    const Rect railInner{t.rail.left + 1, t.rail.top + 1, t.rail.right - 1, t.rail.bottom - 1};
    FillRoundRect(img, railInner, kRailCorner - 1, rail);

    // The bed (cushions and cloth) reaches a little beyond the corner pockets; the cushions are about a
    // ball radius wide.
    const int r = int(t.ballRadius);
    const int edge = r / 2 + 1;
    const int left = t.pocketX[0] - edge, right = t.pocketX[2] + edge + 1;
    const int top = t.pocketTopY[0] - edge, bottom = t.pocketBottomY[0] + edge + 1;
    if (felt) {
        FillFelt(img, left, top, right, bottom, kFeltCushion);
        FillFelt(img, left + r, top + r, right - r, bottom - r, kFeltCloth);
    } else {
        FillRect(img, left, top, right, bottom, green ? kGreenCushion : kBlueCushion);
        FillRect(img, left + r, top + r, right - r, bottom - r, green ? kGreenCloth : kBlueCloth);
    }

    const int pocketRadius = r + r / 2 + 1;
    for (int i = 0; i < 3; ++i) {
        for (const int y : {t.pocketTopY[i], t.pocketBottomY[i]}) {
            FillDisc(img, t.pocketX[i], y, pocketRadius + 2, kPocketRimColour);
            FillDisc(img, t.pocketX[i], y, pocketRadius, kPocketColour);
        }
    }

    // Balls go on last. No ball pixel may equal the bare table beneath it, or the locator would take it
    // for cloth: such a pixel is nudged by one step of red.
    const Image bare = scene.balls.empty() ? Image() : img;
    if (scene.style == BallStyle::Sprite) {
        if (scene.shadow) DrawShadows(img, scene, t.ballRadius);
        if (scene.cueTarget && !scene.balls.empty()) DrawCueLine(img, bare, scene.balls[0], *scene.cueTarget, t.ballRadius);
        for (std::size_t i = 0; i < scene.balls.size(); ++i) {
            const Ball& b = scene.balls[i];
            const Colour colour = b.colour ? (*b.colour & 0xFFFFFF) : SpriteDefault(kind, i);
            const bool numbered = kind >= 3 && colour != kSpriteWhite && colour != kWhiteBallColour;
            DrawSprite(img, bare, b, colour, numbered, t.ballRadius);
        }
        return img;
    }
    if (scene.cueTarget && !scene.balls.empty()) DrawCueLine(img, bare, scene.balls[0], *scene.cueTarget, t.ballRadius);
    const double r2 = t.ballRadius * t.ballRadius;
    const double hr = t.ballRadius / 3.0, hr2 = (t.ballRadius / 4.0) * (t.ballRadius / 4.0);
    for (std::size_t i = 0; i < scene.balls.size(); ++i) {
        const Ball& b = scene.balls[i];
        const Colour colour = b.colour ? (*b.colour & 0xFFFFFF) : kBallColours[i % std::size(kBallColours)];
        const int reach = int(t.ballRadius) + 1;
        for (int dy = -reach; dy <= reach; ++dy) {
            // A striped ball is white above and below its band.
            const bool band = !b.striped || 2.0 * std::abs(dy) <= t.ballRadius;
            const Colour body = band ? colour : kWhiteBallColour;
            const Colour shine = Lighten(body);
            for (int dx = -reach; dx <= reach; ++dx) {
                const int x = b.x + dx, y = b.y + dy;
                if (!img.Contains(x, y) || double(dx * dx + dy * dy) > r2) continue;
                const double hx = dx + hr, hy = dy + hr;
                Colour c = hx * hx + hy * hy <= hr2 ? shine : body;
                if (c == bare.At(x, y)) c ^= 0x000001;
                img.At(x, y) = c;
            }
        }
    }
    return img;
}

Image RenderTemplate(int kind) {
    const Image full = RenderTable(Scene{ValidKind(kind), Cloth::Green, std::nullopt, {}});
    const int height = LayoutOf(kind).rail.bottom;
    Image out(full.width, height);
    std::copy(full.pixels.begin(), full.pixels.begin() + std::ptrdiff_t(full.width) * height, out.pixels.begin());
    return out;
}

int StretchedSide(int side, int scalePercent) {
    return int((std::int64_t(side) * scalePercent + 50) / 100);
}

Image StretchBilinear(const Image& source, int width, int height) {
    Image out(width, height);
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return out;
    // The source position of a target pixel's centre, in 1/256 pixel: ((2X + 1) * sw / dw - 1) / 2, floored
    // and kept on the picture.
    auto sourceAt = [](int target, int sourceSide, int targetSide) {
        const std::int64_t num = (2 * std::int64_t(target) + 1) * sourceSide - targetSide;
        std::int64_t at = num * 256;
        const std::int64_t den = 2 * std::int64_t(targetSide);
        at = at >= 0 ? at / den : -((-at + den - 1) / den);
        return std::clamp<std::int64_t>(at, 0, std::int64_t(sourceSide - 1) * 256);
    };
    for (int y = 0; y < height; ++y) {
        const std::int64_t v = sourceAt(y, source.height, height);
        const int y0 = int(v >> 8), y1 = std::min(y0 + 1, source.height - 1);
        const std::uint32_t fy = std::uint32_t(v & 255);
        for (int x = 0; x < width; ++x) {
            const std::int64_t u = sourceAt(x, source.width, width);
            const int x0 = int(u >> 8), x1 = std::min(x0 + 1, source.width - 1);
            const std::uint32_t fx = std::uint32_t(u & 255);
            const Colour c00 = source.At(x0, y0), c10 = source.At(x1, y0);
            const Colour c01 = source.At(x0, y1), c11 = source.At(x1, y1);
            const std::uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
            const std::uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;  // the four sum to 65536
            Colour c = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t mixed = ((c00 >> shift) & 0xFF) * w00 + ((c10 >> shift) & 0xFF) * w10 +
                                            ((c01 >> shift) & 0xFF) * w01 + ((c11 >> shift) & 0xFF) * w11;
                c |= ((mixed + 32768) >> 16) << shift;
            }
            out.At(x, y) = c;
        }
    }
    return out;
}

Image RenderStretched(const Scene& scene, int scalePercent) {
    Image img = RenderTable(scene);
    if (scalePercent == 100) return img;
    for (const Point p : {kFrameProbe, kKindProbe, kPoolProbe}) {
        const Colour c = img.At(p.x, p.y);
        FillRect(img, p.x - 2, p.y - 2, p.x + 3, p.y + 3, c);
    }
    return StretchBilinear(img, StretchedSide(img.width, scalePercent), StretchedSide(img.height, scalePercent));
}

}  // namespace qjx::standin
