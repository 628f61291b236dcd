#pragma once
// A 600 x 300 table of cushion lines with balls of radius 10, for the path engine's and the preview's tests:
// straight parts end 30 pixels from each corner and 20 pixels either side of the middle pockets.
#include "aim/table_paths.h"

namespace qjx::fake {

inline TableGeometry SmallTable() {
    TableGeometry t;
    t.radius = 10.0;
    const Vec2 pockets[7] = {{}, {95, 95}, {400, 90}, {705, 95}, {95, 405}, {400, 410}, {705, 405}};
    for (int i = 0; i < 7; ++i) t.pockets[i] = pockets[i];
    CushionLines& c = t.cushions;
    c.measured = true;
    c.left = 100;
    c.top = 100;
    c.right = 700;
    c.bottom = 400;
    const double from[6] = {130, 130, 420, 130, 130, 420}, to[6] = {370, 380, 670, 370, 380, 670};
    for (int i = 0; i < 6; ++i) {
        c.straightFrom[i] = from[i];
        c.straightTo[i] = to[i];
    }
    return t;
}

}  // namespace qjx::fake
