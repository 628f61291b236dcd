/*
 * Names a ball by measuring how far its face colour lies from each reference colour of its table's
 * set, in CIELAB. ClassifyFace converts the face with ToLab, takes DeltaE to references that come
 * from ReferenceColour, and keeps the nearest within the limit. FromLab runs the same conversion
 * backwards, so the two must change together. The only state kept between calls is the table of
 * converted references.
 */
#include "aim/ball_classes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qjx {
namespace {

constexpr Colour Rgb(int r, int g, int b) { return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16); }

// The cue ball is left out, so a snooker face is never named Cue.
constexpr BallKind kSnookerSet[] = {BallKind::Red,  BallKind::Yellow, BallKind::Green, BallKind::Brown,
                                    BallKind::Blue, BallKind::Pink,   BallKind::Black};

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// A colour outside the displayable range ends below 0 or above 255 here, and the clamp cuts it to
// the nearest end.
int Encoded(double linear) {
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(std::max(linear, 0.0), 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround(c * 255.0)), 0, 255);
}

// D65 white.
constexpr double kXn = 0.95047, kYn = 1.0, kZn = 1.08883;
// The cube root grows infinitely steep at zero, so a straight line replaces it for small t. At
// 216/24389 both pieces give 24/116, so there is no jump.
double LabF(double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; }
double LabInverse(double f) { return f * f * f > 216.0 / 24389.0 ? f * f * f : (116.0 * f - 16.0) * 27.0 / 24389.0; }

}  // namespace

Colour ReferenceColour(BallKind kind) {
    switch (kind) {
        case BallKind::Unknown: return 0;
        case BallKind::Cue: return Rgb(245, 245, 240);
        case BallKind::Red: return Rgb(200, 30, 30);
        case BallKind::Yellow: return Rgb(240, 210, 40);
        case BallKind::Green: return Rgb(20, 130, 60);
        case BallKind::Brown: return Rgb(130, 75, 30);
        case BallKind::Blue: return Rgb(30, 70, 200);
        case BallKind::Pink: return Rgb(245, 140, 170);
        case BallKind::Black: return Rgb(20, 20, 20);
        // The pool balls leave the switch here and are looked up by number below.
        default: break;
    }
    // The stripes 9..15 carry the colours of the solids 1..7.
    static constexpr Colour kPool[8] = {Rgb(245, 200, 30),  Rgb(25, 60, 180), Rgb(210, 35, 35), Rgb(110, 35, 125),
                                        Rgb(245, 125, 30), Rgb(20, 125, 70), Rgb(120, 30, 35), Rgb(20, 20, 20)};
    const int n = PoolNumber(kind);
    // Ball 10 reads entry 1, the same as ball 2.
    return n >= 9 ? kPool[n - 9] : n >= 1 ? kPool[n - 1] : 0;
}

Lab ToLab(Colour colour) {
    const double r = Linear(int(colour & 0xFF)), g = Linear(int((colour >> 8) & 0xFF)), b = Linear(int((colour >> 16) & 0xFF));
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = LabF(x / kXn), fy = LabF(y / kYn), fz = LabF(z / kZn);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

Colour FromLab(const Lab& lab) {
    const double fy = (lab.L + 16.0) / 116.0, fx = fy + lab.a / 500.0, fz = fy - lab.b / 200.0;
    const double x = LabInverse(fx) * kXn, y = LabInverse(fy) * kYn, z = LabInverse(fz) * kZn;
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return Rgb(Encoded(r), Encoded(g), Encoded(b));
}

double DeltaE(const Lab& x, const Lab& y) { return std::hypot(x.L - y.L, x.a - y.a, x.b - y.b); }

BallKind ClassifyFace(Colour face, bool striped, int tableKind) {
    const Lab lab = ToLab(face);
    BallKind best = BallKind::Unknown;
    double nearest = kKnownWithin;
    // The references in CIELAB, worked out once.
    static const auto kReferenceLab = [] {
        // Sized to the last kind plus one, so a kind's own value is its index; a kind added after
        // Pool15 would fall outside.
        std::array<Lab, std::size_t(BallKind::Pool15) + 1> labs{};
        for (std::size_t k = 0; k < labs.size(); ++k) labs[k] = ToLab(ReferenceColour(BallKind(k)));
        return labs;
    }();
    // The colour compared and the name given may differ: a striped face in exactly solid 2's
    // colour is at distance 0 from it and is named Pool10.
    auto consider = [&](BallKind kind, BallKind named) {
        const double d = DeltaE(lab, kReferenceLab[std::size_t(kind)]);
        // Since nearest starts at the limit, one test both rejects far colours and finds the
        // minimum. On a tie the earlier candidate stays.
        if (d < nearest) {
            nearest = d;
            best = named;
        }
    };
    if (SnookerTable(tableKind)) {
        for (const BallKind kind : kSnookerSet) consider(kind, kind);
    } else if (PoolTable(tableKind)) {
        // A stripe of the colour of solid n is ball n + 8; the 8 has no stripe.
        for (int n = 1; n <= 8; ++n) consider(PoolBall(n), striped && n < 8 ? PoolBall(n + 8) : PoolBall(n));
    }
    return best;
}

}  // namespace qjx
