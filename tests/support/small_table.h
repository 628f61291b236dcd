#pragma once
// A 600 x 300 table of cushion lines with balls of radius 10, for the path engine's and the preview's tests:
// straight parts end 30 pixels from each corner and 20 pixels either side of the middle pockets.
#include "cushion_lines.h"

namespace qjx::fake {

inline TableGeometry SmallTable() {
    const Vec2 pockets[7] = {{}, {95, 95}, {400, 90}, {705, 95}, {95, 405}, {400, 410}, {705, 405}};
    return Geometry(10.0, pockets,
                    Lines(100, 100, 700, 400, {130, 130, 420, 130, 130, 420}, {370, 380, 670, 370, 380, 670}));
}

}  // namespace qjx::fake
