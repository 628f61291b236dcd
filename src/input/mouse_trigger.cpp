#include "input/mouse_trigger.h"

#include "aim/aim_solver.h"
#include "aim/pick_aim.h"

namespace qjx {

void OnMouseEvent(AimState& state, Platform& platform, int code, std::uint32_t message) noexcept {
    if (code < 0) return;

    // Each step stands alone: whatever goes wrong in one, the next still runs and the event is passed on.
    try {
        if (message == kLeftButtonUp) ClearAim(state, platform);
    } catch (...) {
    }
    try {
        // A pick shown steps on with a right release on its cue ball.
        if (platform.options.Trigger() == TriggerMode::RightButton && message == kRightButtonUp &&
            (state.AimShown == 0 || OnShownPickCueBall(state, platform, platform.cursor.Position())))
            ComputeAim(state, platform);
    } catch (...) {
    }
}

}  // namespace qjx
