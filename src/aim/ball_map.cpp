#include "aim/ball_map.h"

namespace qjx {

bool NearWhite(Colour) { return false; }

BallMap MapBalls(const Image&, Point, const Image&, const Rect&, double) { return {}; }

}  // namespace qjx
