/*
 * Puts area copies and single-pixel reads through one template, which asks the overlay whether its
 * pixels could be in the rectangle. If so, it waits, reads and checks the result, reading again
 * until the check passes, a read fails or the waiting ends.
 */
#include "platform/overlay_free_screen.h"

namespace qjx {

template <typename Read>
bool OverlayFreeScreen::Shielded(const Rect& r, Image& into, Read read) {
    using Presence = OverlayPixels::Presence;
    const Presence presence =
        (!overlay_ || overlay_->LeftOutOfCopies()) ? Presence::None : overlay_->PresenceIn(r);
    if (presence == Presence::None) {
        ++counts_.plain;
        return read(into);
    }
    ++counts_.checked;
    const bool withdraw = presence == Presence::Shown;
    if (withdraw) {
        ++counts_.withdrawn;
        overlay_->Withdraw();
    }
    int attempt = 0;
    // The first read goes ahead whatever this wait returns; only later waits can end the retries.
    overlay_->AwaitScreen(r, attempt++);
    bool ok = read(into);
    while (ok && overlay_->MayHoldOverlayPixels(r, into)) {
        if (!overlay_->AwaitScreen(r, attempt++)) {
            ++counts_.gaveUp;  // what still shows the overlay's colour is the screen's own
            break;
        }
        ++counts_.retaken;
        ok = read(into);
    }
    // Reached after a failed read or a given-up check too, so neither leaves the overlay
    // withdrawn.
    if (withdraw) overlay_->Restore();
    if (ok) overlay_->ConfirmClean(r);
    return ok;
}

bool OverlayFreeScreen::Capture(const Rect& screenRect, Image& into) {
    return Shielded(screenRect, into, [&](Image& out) { return screen_.Capture(screenRect, out); });
}

Colour OverlayFreeScreen::ScreenPixel(int x, int y) {
    Image one(1, 1);
    const Rect r{x, y, x + 1, y + 1};
    Shielded(r, one, [&](Image& out) {
        out.At(0, 0) = pixels_.ScreenPixel(x, y);
        return true;
    });
    return one.At(0, 0);
}

}  // namespace qjx
