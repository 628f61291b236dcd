#pragma once
// Cushion lines for hand-built test tables: the four lines and the six straight parts between the mouths.
#include "aim/table_paths.h"

namespace qjx::fake {

inline CushionLines Lines(double left, double top, double right, double bottom, const double (&from)[6],
                          const double (&to)[6]) {
    CushionLines c;
    c.measured = true;
    c.left = left;
    c.top = top;
    c.right = right;
    c.bottom = bottom;
    for (int i = 0; i < 6; ++i) {
        c.straightFrom[i] = from[i];
        c.straightTo[i] = to[i];
    }
    return c;
}

// A table's geometry: balls of `radius`, the pockets' centres [1..6], and its cushion lines.
inline TableGeometry Geometry(double radius, const Vec2 (&pockets)[7], const CushionLines& cushions) {
    TableGeometry t;
    t.radius = radius;
    for (int i = 0; i < 7; ++i) t.pockets[i] = pockets[i];
    t.cushions = cushions;
    return t;
}

}  // namespace qjx::fake
