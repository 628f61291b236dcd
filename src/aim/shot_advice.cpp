#include "aim/shot_advice.h"

namespace qjx {

CushionLines MeasureCushions(const Image&, const Rect&, double) { return {}; }

double ShotMargin(Vec2, Vec2, Vec2, double) { return 0.0; }

ShotAdvice AdviseShot(const BallMap&, Vec2, const Vec2[7], double, const CushionLines&) { return {}; }

}  // namespace qjx
