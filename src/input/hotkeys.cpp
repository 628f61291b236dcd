#include "input/hotkeys.h"

#include "aim/aim_colours.h"
#include "aim/aim_solver.h"
#include "aim/table_aim.h"
#include "core/numeric.h"

namespace qjx {
namespace {

// Both offsets move on every press; the one of the unselected fine-tune mode moves by 0. The sums saturate:
// thousands of presses must not throw a pocket or the cursor to the far side of the screen.
void FineTune(AimState& s, const Options& options, int dx, int dy) {
    const int pocketStep = options.FineTune() == FineTuneMode::Pockets ? 5 : 0;
    if (dx != 0)
        s.TableLeft = Add16(s.TableLeft, dx * pocketStep);
    else
        s.TableTop = Add16(s.TableTop, dy * pocketStep);
    const int aimStep = options.FineTune() == FineTuneMode::AimPoint ? 1 : 0;
    if (dx != 0)
        s.AimPointX = Add16(s.AimPointX, dx * aimStep);
    else
        s.AimPointY = Add16(s.AimPointY, dy * aimStep);
}

}  // namespace

void OnHotkey(AimState& s, Platform& p, int id) {
    if (id == 1 && p.options.Trigger() == TriggerMode::HotkeyF2) ComputeAim(s, p);
    if (id == 8) {
        p.shell.SetMainVisible(s.NextMainVisible != 0);
        s.NextMainVisible = ToFlag(s.NextMainVisible == 0);
    }

    // Read only now, so an F2 that has just aimed counts.
    if (s.AimShown == 0) return;

    switch (id) {
        case 2: s.GuideActive = ToFlag(s.GuideActive == 0); break;
        case 3: ClearAim(s, p); break;
        case 4: FineTune(s, p.options, -1, 0); break;
        case 5: FineTune(s, p.options, 0, -1); break;
        case 6: FineTune(s, p.options, 0, +1); break;
        case 7: FineTune(s, p.options, +1, 0); break;
        default: break;
    }

    // Whatever the check boxes say, a key that finds an aim shown redraws the chosen line and puts the
    // cursor back on its contact point plus the (possibly just changed) offset. After F4 the advice is
    // kept: its chosen path comes back, not the nearest pocket's line.
    if (TableAimKept(p)) {
        RedrawTableAimForKey(s, p, *p.tableAim);
        return;
    }
    const int b = s.BestPocket;
    p.overlay.Line(s.PocketX[b], s.PocketY[b], s.GhostX[b], s.GhostY[b], kAimCyan);
    p.cursor.MoveTo(Add16(s.GhostX[b], s.GameLeft, s.AimPointX), Add16(s.GhostY[b], s.GameTop, s.AimPointY));
}

}  // namespace qjx
