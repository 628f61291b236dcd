// Every ball on the stand-in's tables, as the map sees them in one copy: once each, at its centre (the
// locator's, for a ball on its own), touching or not, at 100 % and stretched to 150 %; the cue line, a
// dialog and text are no balls; the cue ball is the white one, never a striped ball.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "aim/ball_classes.h"
#include "aim/ball_locator.h"
#include "aim/ball_map.h"
#include "core/display_scale.h"
#include "fakes.h"
#include "standin/render/play_script.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

using standin::Ball;
using standin::LayoutOf;
using standin::Scene;

constexpr Colour kRed = 0x1C1CC8, kBlue = 0xC04020, kYellow = 0x20D0F0, kBlack = 0x101010;

Scene Empty(int kind) { return Scene{kind, standin::Cloth::Green, std::nullopt, {}}; }

// The template-sized top of the window, as the program copies it and as its bare picture is.
Image Top(const Image& window, int kind, int percent) {
    const int height = standin::StretchedSide(LayoutOf(kind).rail.bottom, percent);
    Image out(window.width, height);
    std::copy(window.pixels.begin(), window.pixels.begin() + std::ptrdiff_t(window.width) * height, out.pixels.begin());
    return out;
}

double Physical(double logical, int percent) { return (logical + 0.5) * percent / 100.0 - 0.5; }
double Radius(int kind, int percent) { return LayoutOf(kind).ballRadius * percent / 100.0; }

// The pockets' rectangle grown by a ball radius.
Rect PlayArea(int kind, int percent) {
    const standin::TableLayout& t = LayoutOf(kind);
    const int r = int(std::ceil(Radius(kind, percent)));
    const int top = std::min({t.pocketTopY[0], t.pocketTopY[1], t.pocketTopY[2]});
    const int bottom = std::max({t.pocketBottomY[0], t.pocketBottomY[1], t.pocketBottomY[2]});
    return {int(ToPhysical(t.pocketX[0], percent)) - r, int(ToPhysical(top, percent)) - r,
            int(ToPhysical(t.pocketX[2], percent)) + r + 1, int(ToPhysical(bottom, percent)) + r + 1};
}

struct Shown {
    int kind, percent;
    Image window;  // the whole game window
    Image bare;    // the bare table's picture, template-sized
    BallMap map;
};

// The bare table of a kind at a scale, drawn once.
const Image& Bare(int kind, int percent) {
    static std::map<std::pair<int, int>, Image> drawn;
    auto it = drawn.find({kind, percent});
    if (it == drawn.end())
        it = drawn.emplace(std::pair{kind, percent}, Top(standin::RenderStretched(Empty(kind), percent), kind, percent)).first;
    return it->second;
}

Shown Show(const Scene& scene, int percent) {
    Shown s{scene.kind, percent, standin::RenderStretched(scene, percent), Bare(scene.kind, percent), {}};
    s.map = MapBalls(Top(s.window, scene.kind, percent), {0, 0}, s.bare, PlayArea(scene.kind, percent),
                     Radius(scene.kind, percent), scene.kind);
    return s;
}

// Each ball of the scene is found once, within `within` pixels (exactly at the `exact` ones' centres), and
// nothing else is; the cue ball is ball `cue` of the scene (-1: none). Returns what went wrong.
std::string Check(const Shown& s, const Scene& scene, int cue, const std::vector<bool>& exact = {},
                  double within = 1.0) {
    std::ostringstream out;
    std::vector<int> matchedBy(s.map.balls.size(), -1);
    for (std::size_t i = 0; i < scene.balls.size(); ++i) {
        const double x = Physical(standin::CentreX(scene.balls[i]), s.percent);
        const double y = Physical(standin::CentreY(scene.balls[i]), s.percent);
        int hits = 0;
        for (std::size_t j = 0; j < s.map.balls.size(); ++j) {
            const MappedBall& m = s.map.balls[j];
            if (std::abs(m.x - x) > within || std::abs(m.y - y) > within) continue;
            ++hits;
            matchedBy[j] = int(i);
            if (i < exact.size() && exact[i] && (m.x != std::round(x) || m.y != std::round(y)))
                out << "ball " << i << " at (" << m.x << ", " << m.y << ") not exactly (" << x << ", " << y << "); ";
        }
        if (hits != 1) {
            out << "ball " << i << " (" << x << ", " << y << ") found " << hits << " times";
            for (const MappedBall& m : s.map.balls)
                if (std::abs(m.x - x) <= 3.0 && std::abs(m.y - y) <= 3.0) out << " [near: (" << m.x << ", " << m.y << ")]";
            out << "; ";
        }
    }
    for (std::size_t j = 0; j < s.map.balls.size(); ++j)
        if (matchedBy[j] < 0) out << "a ball at (" << s.map.balls[j].x << ", " << s.map.balls[j].y << ") that is none; ";
    const int found = s.map.cueBall >= 0 ? matchedBy[std::size_t(s.map.cueBall)] : -1;
    if (found != cue) out << "cue ball " << found << " instead of " << cue << "; ";
    return out.str();
}

// Where the locator puts a ball's centre with the cursor at `cursor` (window pixels), on that picture.
class OneTable : public ScaledTables {
public:
    std::shared_ptr<const Image> picture;
    std::shared_ptr<const Image> Find(int, int, int) override { return picture; }
};
Point LocatorCentre(const Shown& s, Point cursor) {
    fake::World w;
    OneTable table;
    table.picture = std::make_shared<const Image>(s.bare);
    w.surfaces.scaledTables = &table;
    w.surfaces.templates[s.kind] = s.bare;
    w.state.TableKind = std::uint8_t(s.kind);
    w.state.GameLeft = 10;
    w.state.GameTop = 20;
    w.state.GameWidth = std::int16_t(s.window.width);
    w.state.GameHeight = std::int16_t(s.window.height);
    w.state.GameScalePercent = std::int16_t(s.percent);
    w.surfaces.captureWidth = s.window.width;
    w.surfaces.captureHeight = s.window.height;
    w.desktop.screen = Image(1700, 1300);  // a 150 % enlarged window is larger than the default screen
    w.desktop.Blit(s.window, 10, 20);
    w.options.trigger = TriggerMode::RightButton;
    const Point p = LocateBall(w.state, w.platform, Point{cursor.x + 10, cursor.y + 20});
    return w.state.BallFound ? Point{p.x - 10, p.y - 20} : Point{-1, -1};
}

// The smallest whole-pixel spacing at which two balls of the kind touch without sharing a pixel.
int Touching(int kind) { return int(std::floor(2.0 * LayoutOf(kind).ballRadius)) + 1; }

// A scene with every case at once: the cue ball with the cue line, a ball alone, a striped ball, a
// touching pair, three touching, a ball against the left cushion, one against the bottom cushion and one
// half over the top right pocket's hole.
Scene Everything(int kind) {
    const standin::TableLayout& t = LayoutOf(kind);
    const Rect surface = standin::PlaySurface(kind);
    const int d = Touching(kind);
    const int r = int(t.ballRadius);
    const int h = int(std::ceil(std::sqrt(double(d) * d - (d / 2) * (d / 2)) + 0.01));
    Scene s = Empty(kind);
    s.balls = {
        {surface.left + 60, surface.top + 40, standin::kWhiteBallColour},
        {surface.left + 200, surface.top + 100, kRed},
        {surface.left + 320, surface.top + 60, kBlue, true},
        {surface.left + 400, surface.top + 200, kYellow},
        {surface.left + 400 + d, surface.top + 200, kBlue},
        {surface.left + 180, surface.bottom - 110, kRed},
        {surface.left + 180 + d, surface.bottom - 110, kBlack},
        {surface.left + 180 + d / 2, surface.bottom - 110 - h, kYellow, true},
        {surface.left - 2, surface.top + 120, kRed},              // against the left cushion
        {surface.left + 300, surface.bottom + 1, kBlack},          // against the bottom cushion
        {t.pocketX[2] - r, t.pocketTopY[2] + r, kBlue},            // over the top right pocket's hole
    };
    s.cueTarget = Point{surface.left + 160, surface.top + 100};
    return s;
}

TEST(BallMap, EveryBallOnceAtItsOwnCentreOnEveryTable) {
    for (const int percent : {100, 150}) {
        for (int kind = 1; kind <= 4; ++kind) {
            const Scene scene = Everything(kind);
            const Shown s = Show(scene, percent);
            ASSERT_TRUE(s.map.taken);
            // Unstretched, every ball sits on a whole pixel: those apart from others exactly there.
            std::vector<bool> exact(scene.balls.size(), false);
            if (percent == 100) exact = {true, true, true, false, false, false, false, false, true, true, true};
            EXPECT_EQ(Check(s, scene, 0, exact), "") << "kind " << kind << " at " << percent << " %";
            // The balls on their own get the locator's centre, stretched or not.
            for (const std::size_t i : {std::size_t(1), std::size_t(2)}) {
                const Ball& b = scene.balls[i];
                const Point near{int(std::lround(Physical(b.x, percent))), int(std::lround(Physical(b.y, percent)))};
                const Point locator = LocatorCentre(s, near);
                bool same = false;
                for (const MappedBall& m : s.map.balls) same |= m.x == locator.x && m.y == locator.y;
                EXPECT_TRUE(same) << "kind " << kind << " at " << percent << " %: ball " << i << ", locator ("
                                  << locator.x << ", " << locator.y << ")";
            }
        }
    }
}

// Straight lines and text drawn over the cloth, as the game's dialogs and messages are.
void Line(Image& img, int x0, int y0, int x1, int y1, Colour c) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
        const int x = x0 + (x1 - x0) * i / std::max(steps, 1), y = y0 + (y1 - y0) * i / std::max(steps, 1);
        if (img.Contains(x, y)) img.At(x, y) = c;
    }
}
void Box(Image& img, int left, int top, int right, int bottom, Colour c) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (img.Contains(x, y)) img.At(x, y) = c;
}

// A cue stick six pixels thick: behind the cue ball, and lying across the edge of a ball beside it.
TEST(BallMap, ABallUnderTheCueStickIsStillOneBall) {
    for (const int percent : {100, 150}) {
        for (int kind = 1; kind <= 4; ++kind) {
            const Rect surface = standin::PlaySurface(kind);
            const double r = LayoutOf(kind).ballRadius;
            Scene scene = Empty(kind);
            const int x = surface.left + 200, y = surface.top + 120;
            scene.balls = {{x, y, standin::kWhiteBallColour}, {x + 60, y - int(r) - 4, kRed}, {x + 200, y + 80, kBlue}};
            Image window = standin::RenderTable(scene);
            // From the cue ball's edge to the right, its upper side over the red ball's lower part.
            Box(window, x + int(r) + 1, y - 5, x + int(r) + 220, y + 1, 0x4A7AB0);
            if (percent != 100)
                window = standin::StretchBilinear(window, standin::StretchedSide(window.width, percent),
                                                  standin::StretchedSide(window.height, percent));
            Shown s{kind, percent, window, Bare(kind, percent), {}};
            s.map = MapBalls(Top(window, kind, percent), {0, 0}, s.bare, PlayArea(kind, percent), Radius(kind, percent), kind);
            EXPECT_EQ(Check(s, scene, 0), "") << "kind " << kind << " at " << percent << " %";
        }
    }
}

TEST(BallMap, TheCueBallIsTheWhiteOneAndNeverAStripedBall) {
    struct Case {
        const char* what;
        std::vector<Ball> balls;
        int cue;
    };
    const Case cases[] = {
        {"white, striped and coloured", {{300, 200, kRed}, {400, 200, kBlue, true}, {500, 300, standin::kWhiteBallColour}}, 2},
        {"striped balls of every colour, no white", {{300, 200, kRed, true}, {400, 200, kBlack, true},
                                                     {500, 300, kYellow, true}, {600, 300, kBlue}}, -1},
        {"no white ball: the cue ball is in hand", {{300, 200, kRed}, {400, 250, kYellow}}, -1},
        {"a white ball touching a striped one", {{300, 200, kRed, true}, {300 + Touching(3), 200, standin::kWhiteBallColour}}, 1},
    };
    for (const Case& c : cases) {
        for (const int kind : {3, 4}) {
            for (const int percent : {100, 150}) {
                Scene scene = Empty(kind);
                scene.balls = c.balls;
                const Shown s = Show(scene, percent);
                EXPECT_EQ(Check(s, scene, c.cue), "") << c.what << ", kind " << kind << " at " << percent << " %";
                for (const MappedBall& m : s.map.balls)
                    EXPECT_TRUE(m.whiteShare > 0.95 || m.whiteShare < 0.6)
                        << c.what << ": " << m.whiteShare << ", kind " << kind << " at " << percent << " %";
            }
        }
    }
    // The white rule: all three channels high and close together.
    for (const Colour white : {0xF0F0F0u, 0xFFFFFFu, 0xA0A0A0u, 0xB0D0C0u, 0xD8D8D8u}) EXPECT_TRUE(NearWhite(white)) << std::hex << white;
    for (const Colour other : {0x9F9F9Fu, 0xF0F0B0u, 0x8DE3E3u, 0x202020u, 0xCFBFF7u}) EXPECT_FALSE(NearWhite(other)) << std::hex << other;
}

// A pale ball (cream, ivory) is near-white over its whole disc too. The cue ball is the one whose face is
// nearest pure white, wherever it lies and however much of it the cue stick covers.
TEST(BallMap, OfThePaleBallsTheCueBallIsTheWhitest) {
    constexpr Colour kCream = 0xC8E0F0, kIvory = 0xE4E4E4;
    struct Case {
        const char* what;
        std::vector<Ball> balls;
        int cue;
        bool stick;  // the cue stick across the cue ball: less of it is white than of the pale ball
    };
    const int d = Touching(4);
    const Case cases[] = {
        {"a cream ball above the white one", {{300, 150, kCream}, {500, 300, standin::kWhiteBallColour}}, 1, false},
        {"a cream ball below the white one", {{300, 150, standin::kWhiteBallColour}, {500, 300, kCream}}, 0, false},
        {"an ivory ball touching the white one", {{300, 200, kIvory}, {300 + d, 200, standin::kWhiteBallColour}}, 1, false},
        {"an ivory ball left of it on the same row", {{300, 200, kIvory}, {500, 200, standin::kWhiteBallColour}}, 1, false},
        {"the cue stick across the white one", {{300, 150, kIvory}, {500, 300, standin::kWhiteBallColour}}, 1, true},
        {"a cream and an ivory ball, and the white one last",
         {{250, 150, kCream}, {400, 150, kIvory}, {600, 350, standin::kWhiteBallColour}, {700, 200, kRed}}, 2, true},
    };
    for (const Case& c : cases) {
        for (const int kind : {3, 4}) {
            for (const int percent : {100, 150}) {
                Scene scene = Empty(kind);
                scene.balls = c.balls;
                Image window = standin::RenderTable(scene);
                if (c.stick) {
                    // Two rows of the stick through the cue ball's lower half.
                    const Ball& cue = c.balls[std::size_t(c.cue)];
                    const int r = int(LayoutOf(kind).ballRadius);
                    Box(window, cue.x - r - 40, cue.y + r / 2, cue.x + r + 1, cue.y + r / 2 + 2, 0x4A7AB0);
                }
                if (percent != 100)
                    window = standin::StretchBilinear(window, standin::StretchedSide(window.width, percent),
                                                      standin::StretchedSide(window.height, percent));
                Shown s{kind, percent, window, Bare(kind, percent), {}};
                s.map = MapBalls(Top(window, kind, percent), {0, 0}, s.bare, PlayArea(kind, percent),
                                 Radius(kind, percent), kind);
                const std::string where = std::string(c.what) + ", kind " + std::to_string(kind) + " at " +
                                          std::to_string(percent) + " %";
                EXPECT_EQ(Check(s, scene, c.cue), "") << where;
                if (!c.stick || s.map.cueBall < 0) continue;
                const MappedBall& cue = s.map.balls[std::size_t(s.map.cueBall)];
                for (const MappedBall& m : s.map.balls) {
                    if (&m == &cue || m.whiteShare < 0.85) continue;
                    EXPECT_LT(cue.whiteShare, m.whiteShare) << where << ": the stick leaves less of the cue ball white";
                }
            }
        }
    }
}

TEST(BallMap, TheCueLineADialogAndTextAreNoBalls) {
    for (const int kind : {1, 4}) {
        const Rect area = PlayArea(kind, 100);
        const double radius = Radius(kind, 100);
        const Image bare = standin::RenderTemplate(kind);
        const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;

        // The cue line on its own, in every direction; two crossing.
        Image lines = bare;
        for (int a = 0; a < 8; ++a) {
            const double angle = a * std::acos(-1.0) / 4.0 + 0.1;
            Line(lines, cx, cy, cx + int(240 * std::cos(angle)), cy + int(240 * std::sin(angle)), standin::kCueLineColour);
        }
        EXPECT_TRUE(MapBalls(lines, {0, 0}, bare, area, radius, kind).balls.empty()) << kind;

        // A dialog: a filled box with a frame, a title bar and lines of text; and only a frame.
        Image dialog = bare;
        Box(dialog, cx - 150, cy - 90, cx + 150, cy + 90, 0xF0F0F0);
        Box(dialog, cx - 150, cy - 90, cx + 150, cy - 66, 0xB08E3C);
        for (int row = 0; row < 4; ++row)
            for (int ch = 0; ch < 20; ++ch) Box(dialog, cx - 130 + ch * 13, cy - 50 + row * 22, cx - 122 + ch * 13, cy - 38 + row * 22, 0x202020);
        Line(dialog, cx - 151, cy - 91, cx + 151, cy - 91, 0x000000);
        Line(dialog, cx - 151, cy + 91, cx + 151, cy + 91, 0x000000);
        const BallMap withDialog = MapBalls(dialog, {0, 0}, bare, area, radius, kind);
        EXPECT_TRUE(withDialog.balls.empty()) << kind << ": " << withDialog.balls.size() << " balls";
        EXPECT_EQ(withDialog.cueBall, -1) << kind;
        Image frame = bare;
        for (int k = 0; k < 3; ++k) {
            Line(frame, cx - 150 + k, cy - 90, cx - 150 + k, cy + 90, 0x000000);
            Line(frame, cx + 150 - k, cy - 90, cx + 150 - k, cy + 90, 0x000000);
            Line(frame, cx - 150, cy - 90 + k, cx + 150, cy - 90 + k, 0x000000);
        }
        EXPECT_TRUE(MapBalls(frame, {0, 0}, bare, area, radius, kind).balls.empty()) << kind;

        // Bold text on the cloth: strokes four pixels wide.
        Image text = bare;
        for (int ch = 0; ch < 6; ++ch) {
            const int x = cx - 150 + ch * 40;
            Box(text, x, cy - 20, x + 4, cy + 20, 0xFFFFFF);
            Box(text, x, cy - 20, x + 24, cy - 16, 0xFFFFFF);
            Box(text, x, cy - 2, x + 20, cy + 2, 0xFFFFFF);
            Box(text, x + 20, cy - 20, x + 24, cy + 20, 0xFFFFFF);
        }
        EXPECT_TRUE(MapBalls(text, {0, 0}, bare, area, radius, kind).balls.empty()) << kind;
    }
}

TEST(BallMap, OnlyWhereTheCopyAndThePictureMeet) {
    // A copy of part of the window, placed by its origin: the balls in it, in window pixels.
    Scene scene = Empty(2);
    scene.balls = {{300, 200, standin::kWhiteBallColour}, {700, 400, kRed}};
    const Image window = Top(standin::RenderTable(scene), 2, 100);
    Image part(500, 300);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) part.At(x, y) = window.At(x + 250, y + 150);
    const BallMap map = MapBalls(part, {250, 150}, standin::RenderTemplate(2), PlayArea(2, 100), Radius(2, 100), 2);
    ASSERT_EQ(map.balls.size(), 2u);
    EXPECT_EQ(map.balls[0].x, 300);
    EXPECT_EQ(map.balls[0].y, 200);
    EXPECT_EQ(map.balls[1].x, 700);
    EXPECT_EQ(map.balls[1].y, 400);
    EXPECT_EQ(map.cueBall, 0);
    // No copy or no picture: no map.
    EXPECT_FALSE(MapBalls(Image(), {0, 0}, standin::RenderTemplate(2), PlayArea(2, 100), 13.2, 2).taken);
    EXPECT_FALSE(MapBalls(window, {0, 0}, Image(), PlayArea(2, 100), 13.2, 2).taken);
}

// A random table of a seeded run checked: 1 when it went wrong (and the failure names its scene), else 0.
int CheckRandom(int n, const Scene& scene, int percent, const std::vector<bool>& exact, double within) {
    const std::string wrong = Check(Show(scene, percent), scene, 0, exact, within);
    if (wrong.empty()) return 0;
    ADD_FAILURE() << "table " << n << " (kind " << scene.kind << " at " << percent << " %, scene "
                  << standin::FormatScene(scene) << "): " << wrong;
    return 1;
}

// A point anywhere on the cloth, from the run's random numbers.
template <typename Next>
Point RandomPoint(const Rect& surface, Next& next) {
    const int x = surface.left + int(next(std::uint32_t(surface.Width())));
    return {x, surface.top + int(next(std::uint32_t(surface.Height())))};
}

// Random tables from a fixed seed: up to sixteen balls anywhere on the cloth, a third of them put
// against one already there, stripes on the pool tables, the cue line now and then; every tenth
// stretched to 150 %.
TEST(BallMap, ThousandsOfRandomTables) {
    std::uint32_t state = 16;
    auto next = [&](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const Colour colours[] = {kRed, kBlue, kYellow, kBlack, 0xA080F0, 0x204070, 0x30A030, 0x1080F0, 0x802080};
    int failures = 0, balls = 0;
    for (int n = 0; n < 2000 && failures < 5; ++n) {
        const int kind = 1 + int(next(4));
        const int percent = n % 10 == 9 ? 150 : 100;
        const double r = LayoutOf(kind).ballRadius;
        const Rect surface = standin::PlaySurface(kind);
        Scene scene = Empty(kind);
        const int want = 1 + int(next(16));
        for (int tries = 0; int(scene.balls.size()) < want && tries < 200; ++tries) {
            Ball b;
            if (!scene.balls.empty() && next(3) == 0) {
                const Ball& other = scene.balls[next(std::uint32_t(scene.balls.size()))];
                const double a = next(360) * std::acos(-1.0) / 180.0, d = 2.0 * r + 0.01 + next(150) / 100.0;
                b.x = other.x + int(std::lround(d * std::cos(a)));
                b.y = other.y + int(std::lround(d * std::sin(a)));
            } else {
                b.x = surface.left + int(next(std::uint32_t(surface.Width())));
                b.y = surface.top + int(next(std::uint32_t(surface.Height())));
            }
            if (b.x < surface.left || b.x >= surface.right || b.y < surface.top || b.y >= surface.bottom) continue;
            bool clear = true;
            for (const Ball& o : scene.balls) clear &= std::hypot(o.x - b.x, o.y - b.y) > 2.0 * r;
            if (!clear) continue;
            b.colour = scene.balls.empty() ? standin::kWhiteBallColour : colours[next(std::size(colours))];
            b.striped = !scene.balls.empty() && kind >= 3 && next(2) == 0;
            scene.balls.push_back(b);
        }
        if (next(2) == 0) scene.cueTarget = RandomPoint(surface, next);
        balls += int(scene.balls.size());
        // Unstretched and without the cue line, a ball with none near it is exactly at its centre.
        std::vector<bool> exact(scene.balls.size(), false);
        for (std::size_t i = 0; i < scene.balls.size() && percent == 100 && !scene.cueTarget; ++i) {
            exact[i] = true;
            for (const Ball& o : scene.balls)
                if (&o != &scene.balls[i] && std::hypot(o.x - scene.balls[i].x, o.y - scene.balls[i].y) <= 2.0 * r + 3.0)
                    exact[i] = false;
        }
        failures += CheckRandom(n, scene, percent, exact, 1.0);
    }
    EXPECT_GT(balls, 10000);
}


// The game's balls as sprites: shaded towards the rim, a highlight, the edge blended with the cloth, at
// fractional centres, and a soft shadow beside each. Every ball is found once within half a pixel of its
// true centre, shadows never count as balls, and the shaded cue ball is still the cue ball.
struct SpriteCase {
    const char* what;
    std::optional<standin::Shadow> shadow;
    // The balls of the case on a table of the kind: the first is the cue ball unless `cue` says otherwise.
    std::vector<Ball> (*balls)(int kind);
    int cue = 0;
    std::optional<Point> (*cueTarget)(int kind) = nullptr;
    bool unstretchedOnly = false;
};

Ball At(double x, double y, std::optional<Colour> colour = std::nullopt, bool striped = false) {
    Ball b;
    b.x = int(std::floor(x));
    b.y = int(std::floor(y));
    b.fx = x - b.x;
    b.fy = y - b.y;
    b.colour = colour;
    b.striped = striped;
    return b;
}

Colour Ref(BallKind kind) { return ReferenceColour(kind); }

// The whole set of the kind spread over the cloth, each at another fraction of a pixel.
std::vector<Ball> SpreadSet(int kind) {
    const Rect surface = standin::PlaySurface(kind);
    std::vector<Ball> balls{At(surface.left + 60.3, surface.top + 40.7)};
    std::vector<std::pair<Colour, bool>> set;
    if (kind <= 2) {
        for (const BallKind k : {BallKind::Red, BallKind::Yellow, BallKind::Green, BallKind::Brown, BallKind::Blue,
                                 BallKind::Pink, BallKind::Black})
            set.push_back({Ref(k), false});
    } else {
        for (int n = 1; n <= 15; ++n) set.push_back({Ref(PoolBall(n)), n >= 9});
    }
    for (std::size_t i = 0; i < set.size(); ++i)
        balls.push_back(At(surface.left + 120 + 70.0 * double(i % 6) + 0.13 * double(i), surface.top + 110 + 80.0 * double(i / 6) + 0.37 * double(i % 3),
                           set[i].first, set[i].second));
    return balls;
}

double R(int kind) { return LayoutOf(kind).ballRadius; }

const SpriteCase kSpriteCases[] = {
    {"no shadow", std::nullopt, SpreadSet},
    {"shadow right", standin::Shadow{4, 0}, SpreadSet},
    {"shadow down right", standin::Shadow{2.83, 2.83}, SpreadSet},
    {"shadow down", standin::Shadow{0, 4, 60}, SpreadSet},
    {"shadow down left", standin::Shadow{-2.83, 2.83, 85}, SpreadSet},
    {"shadow left", standin::Shadow{-4, 0}, SpreadSet},
    {"shadow up left", standin::Shadow{-2.83, -2.83}, SpreadSet},
    {"shadow up", standin::Shadow{0, -4, 60}, SpreadSet},
    {"shadow up right", standin::Shadow{2.83, -2.83}, SpreadSet},
    {"a neighbour's shadow under a ball's edge", standin::Shadow{4, 0},
     [](int kind) {
         const Rect surface = standin::PlaySurface(kind);
         const double x = surface.left + 200.4, y = surface.top + 150.6;
         return std::vector<Ball>{At(surface.left + 60.3, surface.top + 40.7), At(x, y, Ref(BallKind::Red)),
                                  At(x + 2 * R(kind) + 2.3, y + 0.2, Ref(kind <= 2 ? BallKind::Green : BallKind::Pool6)),
                                  At(x + 4 * R(kind) + 4.9, y - 0.3, Ref(kind <= 2 ? BallKind::Black : BallKind::Pool8))};
     }},
    {"touching balls", standin::Shadow{-2.83, 2.83},
     [](int kind) {
         const Rect surface = standin::PlaySurface(kind);
         const double x = surface.left + 250.2, y = surface.top + 160.55, d = 2 * R(kind) + 0.05;
         return std::vector<Ball>{At(x, y), At(x + d, y + 0.1, Ref(BallKind::Red)),
                                  At(x + d * 0.5, y - d * 0.866, Ref(kind <= 2 ? BallKind::Green : BallKind::Pool11), kind > 2),
                                  At(x + d * 1.5, y - d * 0.866, Ref(kind <= 2 ? BallKind::Blue : BallKind::Pool2))};
     }},
    {"a ball half over a pocket's hole", standin::Shadow{0, 4},
     [](int kind) {
         const standin::TableLayout& t = LayoutOf(kind);
         const int r = int(t.ballRadius), hole = r + r / 2 + 1;
         const Rect surface = standin::PlaySurface(kind);
         return std::vector<Ball>{At(surface.left + 60.3, surface.top + 40.7),
                                  At(t.pocketX[1] + 0.4, t.pocketTopY[1] + hole - 0.3, Ref(BallKind::Red)),
                                  At(t.pocketX[0] + hole * 0.7 + 0.2, t.pocketBottomY[0] - hole * 0.7 - 0.6,
                                     Ref(kind <= 2 ? BallKind::Blue : BallKind::Pool12), kind > 2)};
     }},
    {"the cue line across a ball", standin::Shadow{2.83, 2.83},
     [](int kind) {
         const Rect surface = standin::PlaySurface(kind);
         return std::vector<Ball>{At(surface.left + 100.5, surface.top + 100.5),
                                  At(surface.left + 200.3, surface.top + 150.6, Ref(kind <= 2 ? BallKind::Pink : BallKind::Pool5))};
     },
     0,
     [](int kind) -> std::optional<Point> {
         const Rect surface = standin::PlaySurface(kind);
         return Point{surface.left + 300, surface.top + 200};
     }},
    // The cloth darkened to 85 %: a ball this colour is all shadow to look at, and only its shape tells.
    {"a ball the colour of shadowed cloth", standin::Shadow{-2.83, -2.83},
     [](int kind) {
         const Rect surface = standin::PlaySurface(kind);
         return std::vector<Ball>{At(surface.left + 60.3, surface.top + 40.7),
                                  At(surface.left + 220.6, surface.top + 140.2, 0x287A24),
                                  At(surface.left + 320.1, surface.top + 90.8, Ref(kind <= 2 ? BallKind::Green : BallKind::Pool6))};
     }},
    // With no other ball to show which way the shadows fall, the ball's sharp edge against the shadow's
    // soft one is all there is; stretched, the two blur alike and the centre may be most of a pixel off.
    {"a ball the colour of shadowed cloth with no other", standin::Shadow{0, 4},
     [](int kind) {
         const Rect surface = standin::PlaySurface(kind);
         return std::vector<Ball>{At(surface.left + 220.6, surface.top + 140.2, 0x287A24)};
     },
     -1, nullptr, true},
    {"the cue ball beside a stripe and a pale ball", standin::Shadow{4, 0},
     [](int kind) {
         const Rect surface = standin::PlaySurface(kind);
         const double x = surface.left + 300.6, y = surface.top + 180.3, d = 2 * R(kind) + 0.3;
         return std::vector<Ball>{At(x - d, y - 0.4, 0xC8E0F0),  // cream
                                  At(x + d, y + 0.2, Ref(kind <= 2 ? BallKind::Yellow : BallKind::Pool9), kind > 2),
                                  At(x, y, standin::kSpriteWhite)};
     },
     2},
};

TEST(BallMapSprites, EveryBallOnceWithinHalfAPixelShadowsNoBalls) {
    for (const SpriteCase& c : kSpriteCases)
        for (int kind = 1; kind <= 4; ++kind)
            for (const int percent : {100, 150}) {
                if (c.unstretchedOnly && percent != 100) continue;
                Scene scene = Empty(kind);
                scene.style = standin::BallStyle::Sprite;
                scene.shadow = c.shadow;
                scene.balls = c.balls(kind);
                if (c.cueTarget) scene.cueTarget = c.cueTarget(kind);
                const Shown s = Show(scene, percent);
                EXPECT_EQ(Check(s, scene, c.cue, {}, 0.5), "")
                    << c.what << ", kind " << kind << " at " << percent << " %: " << standin::FormatScene(scene);
            }
}


// The balls of the table's set, the cue ball aside.
std::vector<BallKind> SetOf(int kind) {
    std::vector<BallKind> set;
    if (kind <= 2) {
        for (int k = int(BallKind::Red); k <= int(BallKind::Black); ++k) set.push_back(BallKind(k));
    } else {
        for (int n = 1; n <= 15; ++n) set.push_back(PoolBall(n));
    }
    return set;
}

// Random sprite tables from a fixed seed: up to sixteen balls of the table's set at fractional centres, a
// third put against one already there, stripes on the pool tables, the cue line now and then, a shadow in a
// random direction on most; every fifth stretched to 150 %. Every ball once, within half a pixel.
TEST(BallMapSprites, HundredsOfRandomTables) {
    std::uint32_t state = 28;
    auto next = [&](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    int failures = 0, balls = 0;
    for (int n = 0; n < 600 && failures < 5; ++n) {
        const int kind = 1 + int(next(4));
        const int percent = n % 5 == 4 ? 150 : 100;
        const double r = LayoutOf(kind).ballRadius;
        const Rect surface = standin::PlaySurface(kind);
        Scene scene = Empty(kind);
        scene.style = standin::BallStyle::Sprite;
        if (next(4) != 0) {
            const double a = next(360) * std::acos(-1.0) / 180.0, d = 1.0 + next(300) / 100.0;
            scene.shadow = standin::Shadow{d * std::cos(a), d * std::sin(a), 60 + int(next(26))};
        }
        const std::vector<BallKind> set = SetOf(kind);
        const int want = 1 + int(next(16));
        for (int tries = 0; int(scene.balls.size()) < want && tries < 200; ++tries) {
            double x, y;
            if (!scene.balls.empty() && next(3) == 0) {
                const Ball& other = scene.balls[next(std::uint32_t(scene.balls.size()))];
                const double a = next(360) * std::acos(-1.0) / 180.0, d = 2.0 * r + 0.05 + next(150) / 100.0;
                x = standin::CentreX(other) + d * std::cos(a);
                y = standin::CentreY(other) + d * std::sin(a);
            } else {
                x = surface.left + next(std::uint32_t(surface.Width()) * 8) / 8.0;
                y = surface.top + next(std::uint32_t(surface.Height()) * 8) / 8.0;
            }
            if (x < surface.left || x >= surface.right || y < surface.top || y >= surface.bottom) continue;
            bool clear = true;
            for (const Ball& o : scene.balls) clear &= std::hypot(standin::CentreX(o) - x, standin::CentreY(o) - y) > 2.0 * r;
            if (!clear) continue;
            const BallKind k = set[next(std::uint32_t(set.size()))];
            scene.balls.push_back(At(x, y, scene.balls.empty() ? standin::kSpriteWhite : ReferenceColour(k), IsStripe(k)));
        }
        if (next(3) == 0) scene.cueTarget = RandomPoint(surface, next);
        balls += int(scene.balls.size());
        failures += CheckRandom(n, scene, percent, {}, 0.5);
    }
    EXPECT_GT(balls, 2000);
}

// The kinds the map names: every colour of the table's set moved 10 in CIELAB in each of six directions
// (lighter, darker, towards red, green, yellow and blue), drawn as a shaded sprite with its highlight (the
// pool balls with their number circles, the stripes with their caps) beside a shadow; colours far from
// every colour of the set are Unknown.
struct Moved {
    Colour colour;
    double off;  // how far it lies from the reference, after clipping to what a screen shows
};
std::vector<Moved> SixWays(Colour reference) {
    const Lab lab = ToLab(reference);
    std::vector<Moved> out;
    for (const Lab step : {Lab{1, 0, 0}, Lab{-1, 0, 0}, Lab{0, 1, 0}, Lab{0, -1, 0}, Lab{0, 0, 1}, Lab{0, 0, -1}}) {
        // As far as 10 goes once the colour is rounded to what a screen shows.
        double reach = 10.0;
        Colour c = 0;
        do {
            c = FromLab({lab.L + reach * step.L, lab.a + reach * step.a, lab.b + reach * step.b});
            reach -= 0.1;
        } while (DeltaE(ToLab(c), lab) > 10.0);
        out.push_back({c, DeltaE(ToLab(c), lab)});
    }
    return out;
}


// The kinds the map gives the scene's balls, in the scene's order (Unknown for a ball not found).
std::vector<BallKind> KindsOf(const Scene& scene, int percent) {
    const Shown s = Show(scene, percent);
    std::vector<BallKind> kinds;
    for (const Ball& b : scene.balls) {
        const double x = Physical(standin::CentreX(b), percent), y = Physical(standin::CentreY(b), percent);
        BallKind k = BallKind::Unknown;
        for (const MappedBall& m : s.map.balls)
            if (std::hypot(m.x - x, m.y - y) < 2.0) k = m.kind;
        kinds.push_back(k);
    }
    return kinds;
}

// A sprite table of the kind with the cue ball and `colours` in a row, each a stripe when asked.
Scene Row(int kind, const std::vector<std::pair<Colour, bool>>& colours, std::optional<standin::Shadow> shadow) {
    const Rect surface = standin::PlaySurface(kind);
    Scene scene = Empty(kind);
    scene.style = standin::BallStyle::Sprite;
    scene.shadow = shadow;
    scene.balls.push_back(At(surface.left + 40.5, surface.top + 40.25, standin::kSpriteWhite));
    for (std::size_t i = 0; i < colours.size(); ++i)
        scene.balls.push_back(At(surface.left + 90 + 48.0 * double(i % 12) + 0.29 * double(i % 4),
                                 surface.top + 100 + 60.0 * double(i / 12) + 0.61 * double(i % 3), colours[i].first,
                                 colours[i].second));
    return scene;
}

TEST(BallKinds, EachColourOfTheSetMovedTenAnyWayUnderShadingAndHighlight) {
    for (int kind = 1; kind <= 4; ++kind)
        for (const int percent : {100, 150}) {
            std::vector<std::pair<Colour, bool>> colours;
            std::vector<BallKind> want;
            std::vector<std::string> what;
            for (const BallKind k : SetOf(kind))
                for (const Moved& m : SixWays(ReferenceColour(k))) {
                    colours.push_back({m.colour, IsStripe(k)});
                    want.push_back(k);
                    char text[64];
                    std::snprintf(text, sizeof text, "ball %d moved %.1f to %06X", int(k), m.off, unsigned(m.colour));
                    what.push_back(text);
                    EXPECT_LE(m.off, 10.0 + 1e-6);
                }
            // Two rows of balls per table at a time, the shadow to another side each time.
            for (std::size_t from = 0; from < colours.size(); from += 24) {
                const std::size_t to = std::min(colours.size(), from + 24);
                const std::vector<std::pair<Colour, bool>> part(colours.begin() + std::ptrdiff_t(from),
                                                                colours.begin() + std::ptrdiff_t(to));
                const double a = double(from) * 0.7;
                const Scene scene = Row(kind, part, standin::Shadow{3.5 * std::cos(a), 3.5 * std::sin(a)});
                const std::vector<BallKind> got = KindsOf(scene, percent);
                EXPECT_EQ(got[0], BallKind::Cue) << "kind " << kind << " at " << percent << " %";
                for (std::size_t i = from; i < to; ++i)
                    EXPECT_EQ(int(got[i - from + 1]), int(want[i]))
                        << what[i] << ", kind " << kind << " at " << percent << " %: " << standin::FormatScene(scene);
            }
        }
}

TEST(BallKinds, AColourFarFromEveryColourOfTheSetIsUnknown) {
    const Lab cloth = ToLab(Bare(1, 100).At(300, 200)), cushion = ToLab(Bare(1, 100).At(standin::PlaySurface(1).left - 3, 200));
    for (int kind = 1; kind <= 4; ++kind) {
        std::vector<std::pair<Colour, bool>> colours;
        for (int r = 0; r <= 255; r += 51)
            for (int g = 0; g <= 255; g += 51)
                for (int b = 0; b <= 255; b += 51) {
                    const Colour c = Colour(r) | Colour(g) << 8 | Colour(b) << 16;
                    const Lab lab = ToLab(c);
                    double nearest = 1e9;
                    for (const BallKind k : SetOf(kind)) nearest = std::min(nearest, DeltaE(lab, ToLab(ReferenceColour(k))));
                    // Colours of the cloth and cushion (a ball the table hides) and white (the cue ball) aside.
                    if (nearest < 25.0 || NearWhite(c) || DeltaE(lab, cloth) < 30.0 || DeltaE(lab, cushion) < 30.0) continue;
                    colours.push_back({c, kind >= 3 && colours.size() % 2 == 1});
                }
        ASSERT_GT(colours.size(), 60u) << kind;
        for (std::size_t from = 0; from < colours.size(); from += 24) {
            const std::size_t to = std::min(colours.size(), from + 24);
            const Scene scene = Row(kind, {colours.begin() + std::ptrdiff_t(from), colours.begin() + std::ptrdiff_t(to)},
                                    standin::Shadow{-2.0, 3.0});
            const std::vector<BallKind> got = KindsOf(scene, 100);
            for (std::size_t i = from; i < to; ++i)
                EXPECT_EQ(int(got[i - from + 1]), int(BallKind::Unknown))
                    << std::hex << colours[i].first << std::dec << ", kind " << kind << ": " << standin::FormatScene(scene);
        }
    }
}

// The references themselves, named from their plain colour; the sets never share a table.
TEST(BallKinds, TheReferencesAndTheirSets) {
    for (int kind = 1; kind <= 4; ++kind)
        for (const BallKind k : SetOf(kind)) EXPECT_EQ(int(ClassifyFace(ReferenceColour(k), IsStripe(k), kind)), int(k)) << kind;
    // Every two colours of a set lie far enough apart that a shade 10 off one is still nearest it, with room
    // for what the shading leaves in the measured face.
    for (const int kind : {1, 3})
        for (const BallKind a : SetOf(kind))
            for (const BallKind b : SetOf(kind)) {
                if (a == b || (PoolNumber(a) != 0 && PoolNumber(a) % 8 == PoolNumber(b) % 8)) continue;
                EXPECT_GT(DeltaE(ToLab(ReferenceColour(a)), ToLab(ReferenceColour(b))), 25.0) << int(a) << " " << int(b);
            }
    // A pool colour on the snooker table is none of its balls, and no table means no kinds.
    EXPECT_EQ(ClassifyFace(ReferenceColour(BallKind::Pool4), false, 1), BallKind::Unknown);
    EXPECT_EQ(ClassifyFace(ReferenceColour(BallKind::Red), false, 0), BallKind::Unknown);
    // The map's stripes are told from solids on the flat balls too.
    Scene scene = Empty(3);
    scene.balls = {{300, 200, standin::kWhiteBallColour}, {360, 200, ReferenceColour(BallKind::Pool3)},
                   {420, 200, ReferenceColour(BallKind::Pool3), true}};
    EXPECT_EQ(KindsOf(scene, 100), (std::vector<BallKind>{BallKind::Cue, BallKind::Pool3, BallKind::Pool11}));
}

}  // namespace
}  // namespace qjx
