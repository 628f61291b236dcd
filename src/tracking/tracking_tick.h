#pragma once
// The two-second tracking tick: finds and measures the game window, reports it in the status line,
// recognises the table, fills the pocket tables and lays the overlay over the game.
#include <optional>
#include <string>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

void TrackingTick(AimState& state, Platform& platform);

// True when the screen shows, now, the table the last tick recognised: the kind probe (and the pool probe
// where it decides) names TableKind and the frame shows at its corner. Read as the tick reads them, so a
// stretched window is probed where the stretch puts the probes.
bool TableShownNow(const AimState& state, Platform& platform);

// What the main page's notice line says after a tick that recognised a table on a stretched game window
// for which there is no picture of the bare table yet: the scale and how far the table has been learned
// ("提示：游戏窗口缩放 150%，正在学习球桌 45%"). Nothing when the window is not stretched, no table is
// recognised, or the picture is there.
std::optional<std::wstring> ScaledWindowNotice(const AimState& state, Surfaces& surfaces);

}  // namespace qjx
