// Draws QJX's artwork: the 400 x 250 skin of the main page, the program icon (16, 32 and 48 pixels,
// 32-bit with alpha) and the 32 x 32 cursor of the settings opener. Every shape is a distance field
// sampled at the pixel centre, so edges are anti-aliased at any size without a font or a library.
//
//   qjx_artwork <resources folder>   writes skin.bmp, qjx.ico and settings.cur there
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds three pictures in memory as float RGBA canvases, turns each into file bytes and writes it
// out. A shape is a function giving a signed distance in pixels and a paint is a function giving a
// colour; Canvas::Fill samples both at each pixel centre and blends the result over what is
// already there, so the order of the Fill calls is the stacking order. The skin loses its alpha in
// Bmp24, while the icon and cursor keep theirs through IconImage and are bundled by IconFile. main
// attempts all three files and reports success through the exit code.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};
// Takes 0xRRGGBB with alpha apart from it. Colours stay straight (not multiplied by alpha)
// throughout, which is what Over expects.
Rgba Hex(std::uint32_t rgb, float a = 1.0f) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, a};
}
// t is not clamped here, so callers whose t depends on a position clamp it before the call.
Rgba Mix(Rgba x, Rgba y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Signed distance: negative inside the shape.
using Field = std::function<float(float x, float y)>;
using Paint = std::function<Rgba(float x, float y)>;

Paint Solid(Rgba c) {
    return [c](float, float) { return c; };
}

class Canvas {
public:
    // The pixels start as transparent black, so whatever no Fill reaches stays see-through in the
    // icon and cursor.
    Canvas(int w, int h) : w_(w), h_(h), px_(std::size_t(w) * std::size_t(h)) {}
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Rows run from the top, y growing downwards, and nothing checks the range; Dot tests its
    // coordinates before coming here.
    Rgba& At(int x, int y) { return px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }
    const Rgba& At(int x, int y) const { return px_[std::size_t(y) * std::size_t(w_) + std::size_t(x)]; }

    // Composites `paint` where `field` is inside, the edge covered by its distance to the pixel centre.
    void Fill(const Field& field, const Paint& paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // Whole coordinates lie on pixel borders and centres at .5, so a rectangle from y
                // = 22 to 23 covers exactly row 22: its centre is at distance -0.5, while row 21's
                // is at +0.5 and gets nothing.
                const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                // The edge fades over one pixel: distance -0.5 gives full cover, 0 half and +0.5
                // none. This holds only while fields measure in pixels; a scaled field would blur
                // or harden its edge.
                const float coverage = std::clamp(0.5f - field(cx, cy), 0.0f, 1.0f);
                if (coverage <= 0.0f) continue;
                Rgba src = paint(cx, cy);
                src.a *= coverage;
                Over(At(x, y), src);
            }
    }
    // Sets one whole pixel (the bitmap font is drawn on the pixel grid so it stays crisp).
    void Dot(int x, int y, Rgba c) {
        // Text that runs past the border is clipped here instead of writing outside the pixel
        // array.
        if (x >= 0 && y >= 0 && x < w_ && y < h_) Over(At(x, y), c);
    }

private:
    static void Over(Rgba& dst, const Rgba& src) {
        // Source-over for straight alpha: the colours are weighted by alpha and divided by the
        // resulting alpha again. Half-opaque white over opaque black gives a = 1 and a mid grey of
        // 0.5.
        const float a = src.a + dst.a * (1.0f - src.a);
        // Both pixels are fully transparent here, and the divisions below would be by zero.
        if (a <= 0.0f) {
            dst = {};
            return;
        }
        dst.r = (src.r * src.a + dst.r * dst.a * (1.0f - src.a)) / a;
        dst.g = (src.g * src.a + dst.g * dst.a * (1.0f - src.a)) / a;
        dst.b = (src.b * src.a + dst.b * dst.a * (1.0f - src.a)) / a;
        // Stored last because the three colour lines above still need the old dst.a.
        dst.a = a;
    }
    int w_, h_;
    std::vector<Rgba> px_;
};

// ---- shapes --------------------------------------------------------------------------------------------

Field Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// The band straddles r, half its width on either side: r = 6.5 with width 1.2 covers radii 5.9 to
// 7.1.
Field Ring(float cx, float cy, float r, float width) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}
// A ring kept only between two angles (radians, y downwards), ends cut square.
Field Arc(float cx, float cy, float r, float width, float from, float to) {
    return [=](float x, float y) {
        const float d = std::fabs(std::hypot(x - cx, y - cy) - r) - width / 2;
        float a = std::atan2(y - cy, x - cx);
        while (a < from) a += 6.2831853f;
        // atan2 gives -pi to pi, and the loop lifts the angle to at least `from`. With the range 0
        // to pi, a point straight above the centre goes from -1.57 to 4.71, exceeds `to` and gets
        // a distance too large to paint; the lower half remains.
        return a <= to ? d : 1e9f;
    };
}
Field RoundRect(float l, float t, float r, float b, float radius) {
    return [=](float x, float y) {
        const float cx = (l + r) / 2, cy = (t + b) / 2;
        // The box is shrunk by the radius and the final subtraction grows it back, which rounds
        // the corners. A radius of 0 leaves them square.
        const float hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        // Only one of the first two terms is non-zero at a time: `outside` beyond the shrunken
        // box, the negative distance to its nearest side within it.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}
// Keeps the points where f lies between -width and 0, so the line runs wholly inside the shape's
// edge and does not enlarge it.
Field Outline(Field f, float width) {
    return [=](float x, float y) { return std::fabs(f(x, y) + width / 2) - width / 2; };
}
Field Capsule(float x1, float y1, float x2, float y2, float width) {
    return [=](float x, float y) {
        const float dx = x2 - x1, dy = y2 - y1;
        const float len2 = dx * dx + dy * dy;
        // Projects the point onto the segment as a fraction of its length. When both ends
        // coincide, t stays 0 and the capsule becomes a disc.
        float t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0.0f;
        // Beyond either end the nearest point is the end itself, which makes the caps round.
        t = std::clamp(t, 0.0f, 1.0f);
        return std::hypot(x - (x1 + t * dx), y - (y1 + t * dy)) - width / 2;
    };
}
// The smallest distance wins, so overlapping parts are painted as one shape and a translucent
// paint does not darken where strokes cross. An empty list yields a distance too large to paint.
Field Union(std::vector<Field> parts) {
    return [parts](float x, float y) {
        float d = 1e9f;
        for (const auto& p : parts) d = std::min(d, p(x, y));
        return d;
    };
}
// Outside top to bottom the end colours continue unchanged. The two heights must differ, as their
// difference is the divisor.
Paint Vertical(float top, float bottom, Rgba a, Rgba b) {
    return [=](float, float y) { return Mix(a, b, std::clamp((y - top) / (bottom - top), 0.0f, 1.0f)); };
}
// A ball lit from the upper left: base colour, a darker rim and a soft highlight.
Paint Ball(float cx, float cy, float r, Rgba base) {
    return [=](float x, float y) {
        const float d = std::hypot(x - cx, y - cy) / r;
        // d is 0 at the centre and 1 at the rim. The base colour holds up to 0.55, then darkens
        // until it is 45 % towards black at the rim; at d = 0.775 half of that is applied.
        Rgba c = Mix(base, Mix(base, Hex(0x000000), 0.45f), std::clamp((d - 0.55f) / 0.45f, 0.0f, 1.0f));
        // h is the distance from the highlight's centre, up and left of the ball's, in units of
        // the highlight's radius. The white is 65 % there and fades to nothing at h = 1.
        const float h = std::hypot(x - (cx - r * 0.35f), y - (cy - r * 0.4f)) / (r * 0.45f);
        return Mix(c, Hex(0xFFFFFF, base.a), 0.65f * std::clamp(1.0f - h, 0.0f, 1.0f));
    };
}

// The wordmark "QJX" as strokes inside the box (x, y, letter height h).
Field Wordmark(float x, float y, float h, float stroke) {
    // The radius of the stroke's centre line; half a stroke is taken off so that the outer edge of
    // the Q just fills the letter height.
    const float r = h / 2 - stroke / 2;
    const float qx = x + h / 2, cy = y + h / 2;
    Field q = Union({Ring(qx, cy, r, stroke), Capsule(qx + r * 0.25f, cy + r * 0.3f, qx + r * 1.05f, y + h, stroke)});
    const float jx = x + h * 1.3f, jw = h * 0.55f;
    const float jr = jw / 2;
    // The stem stops at the height of the arc's centre, where the arc's right end begins, so the
    // two join into the hook of the J.
    Field j = Union({Capsule(jx + jw, y + stroke / 2, jx + jw, y + h - jr - stroke / 2, stroke),
                     Arc(jx + jr, y + h - jr - stroke / 2, jr, stroke, 0.0f, 3.1415927f)});
    const float xx = jx + jw + h * 0.3f, xw = h * 0.72f;
    Field xs = Union({Capsule(xx + stroke / 2, y + stroke / 2, xx + xw - stroke / 2, y + h - stroke / 2, stroke),
                      Capsule(xx + xw - stroke / 2, y + stroke / 2, xx + stroke / 2, y + h - stroke / 2, stroke)});
    return Union({q, j, xs});
}
// Repeats the horizontal steps of Wordmark (Q with its gap, J, gap, X), 2.87 h in all, and must
// change with them or the centring in Skin and the caption beside the small mark will shift.
float WordmarkWidth(float h) { return h * 1.3f + h * 0.55f + h * 0.3f + h * 0.72f; }

// A gear: a ring of teeth around a hub with a hole.
Field Gear(float cx, float cy, float r) {
    return [=](float x, float y) {
        const float a = std::atan2(y - cy, x - cx);
        // cos(8a) is positive in eight sectors of the circle. These reach the full radius r and
        // the gaps between them only 0.78 r.
        const float teeth = 0.5f + 0.5f * std::cos(a * 8.0f);
        const float outer = r * (0.78f + 0.22f * (teeth > 0.5f ? 1.0f : 0.0f));
        const float d = std::hypot(x - cx, y - cy);
        // The larger of two distances is the overlap of two shapes: inside the toothed outline and
        // outside the hole of radius 0.32 r.
        return std::max(d - outer, r * 0.32f - d);
    };
}

// ---- a 5 x 7 pixel font for the small captions ---------------------------------------------------------

struct Glyph {
    char c;
    // Text reads five characters of each row without checking, so no row may be shorter; '#' marks
    // a lit pixel.
    std::array<const char*, 7> rows;
};
// Holds just the characters listed: there is no J, Q, X or Z and no lower case. A caption needing
// another one needs a glyph added here first.
const Glyph kFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
};

// Writes `text` with its top-left corner at (x, y); returns the x after it. Letter spacing 1, space 4.
int Text(Canvas& canvas, int x, int y, const std::string& text, Rgba colour) {
    for (char ch : text) {
        if (ch == ' ') {
            x += 4;
            continue;
        }
        for (const Glyph& g : kFont) {
            if (g.c != ch) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g.rows[std::size_t(row)][col] == '#') canvas.Dot(x + col, y + row, colour);
        }
        // Five columns and one blank. A character without a glyph draws nothing but still
        // advances, which keeps Text in step with TextWidth.
        x += 6;
    }
    return x;
}
// Uses the same advances as Text, less the blank column after the last letter: "AIM" is 3 * 6 - 1
// = 17 pixels wide.
int TextWidth(const std::string& text) {
    int w = 0;
    for (char ch : text) w += ch == ' ' ? 4 : 6;
    return w > 0 ? w - 1 : 0;
}

// ---- the pictures --------------------------------------------------------------------------------------

const Rgba kAccent = Hex(0x3DDC97);
const Rgba kInk = Hex(0xE8EEF2);
const Rgba kMuted = Hex(0x7D8B99);
const Rgba kPanelLine = Hex(0x2E3A47);

Canvas Skin() {
    Canvas c(400, 250);
    // A distance of -1 everywhere counts as fully inside, so this fill makes the whole canvas
    // opaque before anything else is drawn.
    auto all = [](float, float) { return -1.0f; };
    c.Fill(all, Vertical(0, 250, Hex(0x222C37), Hex(0x12181F)));

    // Title bar.
    c.Fill(RoundRect(-4, -4, 404, 22, 0), Vertical(0, 22, Hex(0x2D3A48), Hex(0x222C38)));
    c.Fill(RoundRect(0, 22, 400, 23, 0), Solid(Hex(0x0C1116)));
    c.Fill(RoundRect(0, 0, 400, 1, 0), Solid(Hex(0x425264)));
    c.Fill(Circle(13, 11, 6), Ball(13, 11, 6, Hex(0xF4F1E8)));
    c.Fill(Ring(13, 11, 6.5f, 1.2f), Solid(kAccent));
    c.Fill(Wordmark(25, 5, 12, 2.0f), Solid(kInk));
    // The small mark is 12 * 2.87 = 34.44 wide, cut to 34, so the caption starts at x = 25 + 34 +
    // 10 = 69.
    Text(c, 25 + int(WordmarkWidth(12)) + 10, 8, "AIM ASSISTANT", kMuted);

    // Minimise and close buttons, exactly over their hot areas.
    c.Fill(RoundRect(308, 4, 337, 17, 3), Vertical(4, 17, Hex(0x3A4858), Hex(0x2E3A48)));
    c.Fill(Outline(RoundRect(308, 4, 337, 17, 3), 1), Solid(Hex(0x4E6073)));
    c.Fill(Capsule(318, 12.5f, 327, 12.5f, 1.6f), Solid(kInk));
    c.Fill(RoundRect(368, 4, 397, 17, 3), Vertical(4, 17, Hex(0xC9473F), Hex(0xA3332D)));
    c.Fill(Outline(RoundRect(368, 4, 397, 17, 3), 1), Solid(Hex(0xD9655C)));
    c.Fill(Capsule(379, 7.5f, 386, 13.5f, 1.6f), Solid(Hex(0xFFFFFF)));
    c.Fill(Capsule(386, 7.5f, 379, 13.5f, 1.6f), Solid(Hex(0xFFFFFF)));

    // The motif: a small table seen from above with an aim drawn on it, as the overlay draws it.
    const float l = 14, t = 34, r = 94, b = 206;
    c.Fill(RoundRect(l, t, r, b, 9), Vertical(t, b, Hex(0x6B4528), Hex(0x4A2F1B)));
    c.Fill(RoundRect(l + 6, t + 6, r - 6, b - 6, 4), Vertical(t, b, Hex(0x23895A), Hex(0x176440)));
    const float pockets[6][2] = {{l + 7, t + 7}, {r - 7, t + 7}, {l + 6, (t + b) / 2}, {r - 6, (t + b) / 2},
                                 {l + 7, b - 7}, {r - 7, b - 7}};
    for (const auto& p : pockets) c.Fill(Circle(p[0], p[1], 5), Solid(Hex(0x0A0D10)));
    const float ballR = 6.5f;
    const float ox = 64, oy = 82;                    // object ball
    const float px = pockets[1][0], py = pockets[1][1];  // aimed at the top-right pocket
    // (dx, dy) / d is the direction from the pocket to the object ball: here (-23, 41) with a
    // length of about 47.
    const float dx = ox - px, dy = oy - py, d = std::hypot(dx, dy);
    // Where the cue ball's centre is when the balls touch: two radii behind the object ball on the
    // line from the pocket. With 2 * 6.5 = 13 this gives about (57.6, 93.3).
    const float gx = ox + 2 * ballR * dx / d, gy = oy + 2 * ballR * dy / d;  // contact point
    const float cx = 38, cy = 168;                                          // cue ball
    // Drawn before the balls so that the object ball covers the line's starting end.
    c.Fill(Capsule(ox, oy, px, py, 1.0f), Solid(Hex(0xFFE45C, 0.9f)));
    for (int i = 0; i < 12; ++i) {  // dashed cue line up to the contact point
        // Each twelfth of the way is half dash and half gap, so the last dash ends just short of
        // the contact point.
        const float a = float(i) / 12, e = a + 0.5f / 12;
        c.Fill(Capsule(cx + (gx - cx) * a, cy + (gy - cy) * a, cx + (gx - cx) * e, cy + (gy - cy) * e, 1.0f),
               Solid(Hex(0xFFFFFF, 0.75f)));
    }
    c.Fill(Ring(gx, gy, ballR, 1.0f), Solid(Hex(0x5CF2FF)));
    c.Fill(Circle(ox, oy, ballR), Ball(ox, oy, ballR, Hex(0xD43A2F)));
    c.Fill(Ring(ox, oy, ballR + 3, 1.0f), Solid(Hex(0xFF4A4A)));
    c.Fill(Circle(cx, cy, ballR), Ball(cx, cy, ballR, Hex(0xF6F3EA)));

    // Status panel: the status line is drawn at (108, 60).
    Text(c, 106, 42, "STATUS", kMuted);
    c.Fill(RoundRect(102, 52, 390, 82, 5), Solid(Hex(0x0E1419)));
    c.Fill(Outline(RoundRect(102, 52, 390, 82, 5), 1), Solid(kPanelLine));
    // One pixel shorter than the panel at top and bottom, which leaves the outline visible there
    // while the strip covers its left side.
    c.Fill(RoundRect(102, 53, 104, 81, 1), Solid(kAccent));

    // The wordmark.
    const float markH = 50, markX = 246 - WordmarkWidth(markH) / 2;
    // The shadow, shifted by 2 and 3 pixels, has to come before the mark that partly covers it.
    c.Fill(Wordmark(markX + 2, 110 + 3, markH, 7.0f), Solid(Hex(0x000000, 0.35f)));
    c.Fill(Wordmark(markX, 110, markH, 7.0f), Vertical(110, 160, Hex(0x62F0B2), Hex(0x25B777)));
    const std::string tagline = "BILLIARDS AIM ASSISTANT";
    Text(c, 246 - TextWidth(tagline) / 2, 174, tagline, kMuted);

    // Bottom bar: the settings opener at (4, 224, 68, 15) and the key reminder.
    c.Fill(RoundRect(0, 216, 400, 217, 0), Solid(kPanelLine));
    c.Fill(RoundRect(4, 224, 72, 239, 3), Solid(Hex(0x1F2933)));
    c.Fill(Outline(RoundRect(4, 224, 72, 239, 3), 1), Solid(Hex(0x3A4858)));
    // 231.5 is halfway between the opener's top and bottom edges, 224 and 239.
    c.Fill(Gear(13, 231.5f, 5.5f), Solid(kAccent));
    // The captions are no part of the picture: the main page writes them in Chinese (the opener's "设置" in
    // 0xC3D0DC, the key reminder in 0x5E6B78), and the program's own version beside the reminder.
    return c;
}

// The icon: a dark rounded tile with a cue ball in a green sight.
Canvas Icon(int size) {
    Canvas c(size, size);
    const float s = float(size);
    c.Fill(RoundRect(0.5f, 0.5f, s - 0.5f, s - 0.5f, s * 0.22f), Vertical(0, s, Hex(0x2B3846), Hex(0x141B23)));
    const float m = s / 2;
    // The minimum matters for the 16 pixel icon, where 7 % of the size is only 1.12; at 32 the
    // width is 2.24.
    c.Fill(Ring(m, m, s * 0.33f, std::max(1.2f, s * 0.07f)), Solid(kAccent));
    // The four ticks around the sight are left out of the 16 pixel icon.
    if (size >= 32)
        for (int i = 0; i < 4; ++i) {
            const float a = float(i) * 1.5707963f;
            c.Fill(Capsule(m + std::cos(a) * s * 0.38f, m + std::sin(a) * s * 0.38f, m + std::cos(a) * s * 0.46f,
                           m + std::sin(a) * s * 0.46f, s * 0.06f),
                   Solid(kAccent));
        }
    c.Fill(Circle(m, m, s * 0.22f), Ball(m, m, s * 0.22f, Hex(0xF6F3EA)));
    return c;
}

// The settings opener's cursor: a crosshair with a dark outline, hotspot at its centre (15, 15).
Canvas Crosshair() {
    Canvas c(32, 32);
    // The centre of pixel 15, which is why main passes (15, 15) as the hotspot. Moving the cross
    // means changing both.
    const float m = 15.5f;
    const Rgba dark = Hex(0x0B0F13, 0.9f), light = Hex(0xFFFFFF);
    Field sight = Union({Ring(m, m, 7, 1.5f), Capsule(m, 1.5f, m, 6.5f, 1.5f), Capsule(m, 24.5f, m, 29.5f, 1.5f),
                         Capsule(1.5f, m, 6.5f, m, 1.5f), Capsule(24.5f, m, 29.5f, m, 1.5f)});
    // Taking 1.2 off the distance grows the sight by 1.2 pixels all round; painted first, it
    // remains as a dark rim around the light strokes. The lambda refers to `sight`, which outlives
    // this call.
    c.Fill([&](float x, float y) { return sight(x, y) - 1.2f; }, Solid(dark));
    c.Fill(sight, Solid(light));
    c.Fill(Circle(m, m, 2.2f), Solid(dark));
    c.Fill(Circle(m, m, 1.3f), Solid(Hex(0x3DDC97)));
    return c;
}

// ---- files ---------------------------------------------------------------------------------------------

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    // Low byte first, as BMP and icon files require whatever machine runs the tool: 0x1234 becomes
    // 34 12. Bits above the sixteenth are dropped.
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Clamping first keeps the conversion in range, and rounding to nearest turns 0.5 into 128 rather
// than 127.
std::uint8_t Byte(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// A 24-bit bottom-up BMP, the alpha flattened onto black.
std::vector<std::uint8_t> Bmp24(const Canvas& c) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16, while
    // the skin's 400 need 1200 and no padding.
    const std::uint32_t stride = (std::uint32_t(c.Width()) * 3 + 3) & ~3u;
    const std::uint32_t data = stride * std::uint32_t(c.Height());
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header; the same value is written below
    // as the offset of the pixels.
    Put32(out, 54 + data);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, std::uint32_t(c.Width()));
    Put32(out, std::uint32_t(c.Height()));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, data);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The positive height in the header means that the bottom row is stored first.
    for (int y = c.Height() - 1; y >= 0; --y) {
        std::uint32_t row = 0;
        for (int x = 0; x < c.Width(); ++x, row += 3) {
            const Rgba& p = c.At(x, y);
            // Bytes go blue, green, red. Multiplying by alpha is what blends the pixel onto black.
            out.push_back(Byte(p.b * p.a));
            out.push_back(Byte(p.g * p.a));
            out.push_back(Byte(p.r * p.a));
        }
        for (; row < stride; ++row) out.push_back(0);
    }
    return out;
}

// One image of an icon or cursor file: a 32-bit DIB (double height) followed by its AND mask.
std::vector<std::uint8_t> IconImage(const Canvas& c) {
    const int w = c.Width(), h = c.Height();
    // The mask has one bit per pixel in rows padded to 32 bits: 4 bytes for a width of 16 or 32, 8
    // bytes for 48.
    const std::uint32_t maskStride = ((std::uint32_t(w) + 31) / 32) * 4;
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, std::uint32_t(w));
    // The doubled height counts the colour rows and the mask rows together, as the icon format
    // demands; the directory entry in IconFile has the real height.
    Put32(out, std::uint32_t(h * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, std::uint32_t(w * h * 4) + maskStride * std::uint32_t(h));
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const Rgba& p = c.At(x, y);
            // Unlike in Bmp24 the colour is not multiplied, because the alpha is stored beside it.
            out.push_back(Byte(p.b));
            out.push_back(Byte(p.g));
            out.push_back(Byte(p.r));
            out.push_back(Byte(p.a));
        }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<std::uint8_t> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (Byte(c.At(x, y).a) == 0) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// An icon (type 1) or cursor (type 2, with hotspots) file of several images.
std::vector<std::uint8_t> IconFile(unsigned type, const std::vector<Canvas>& images, int hotX = 0, int hotY = 0) {
    std::vector<std::vector<std::uint8_t>> bodies;
    // The bodies are built first because the directory, which precedes them in the file, needs
    // their sizes and offsets.
    for (const auto& c : images) bodies.push_back(IconImage(c));
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, type);
    Put16(out, unsigned(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image: at 54 for three
    // images. Each entry then moves the offset on by its body's size, so the bodies must follow in
    // the same order.
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The size field is a single byte in which 0 stands for 256.
        out.push_back(std::uint8_t(images[i].Width() >= 256 ? 0 : images[i].Width()));
        out.push_back(std::uint8_t(images[i].Height() >= 256 ? 0 : images[i].Height()));
        out.push_back(0);
        out.push_back(0);
        // These two fields depend on the type: a cursor keeps its hotspot here, an icon its colour
        // planes and bits per pixel.
        Put16(out, type == 2 ? unsigned(hotX) : 1u);
        Put16(out, type == 2 ? unsigned(hotY) : 32u);
        Put32(out, std::uint32_t(bodies[i].size()));
        Put32(out, offset);
        offset += std::uint32_t(bodies[i].size());
    }
    for (const auto& b : bodies) out.insert(out.end(), b.begin(), b.end());
    return out;
}

bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A stream that failed to open also fails the write, so this one test covers both. The folder
    // must already exist, as opening a file does not create it.
    if (!f) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return bool(f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = Write(dir + "skin.bmp", Bmp24(Skin()));
    // `ok` stands last so that the file is still written after an earlier failure; with the
    // operands swapped, && would skip the call.
    ok = Write(dir + "qjx.ico", IconFile(1, {Icon(16), Icon(32), Icon(48)})) && ok;
    ok = Write(dir + "settings.cur", IconFile(2, {Crosshair()}, 15, 15)) && ok;
    return ok ? 0 : 1;
}
