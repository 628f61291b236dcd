#pragma once
// What a mouse event means to the assistant: a left release clears, a right release aims in the
// right-button mode. Decides only; the hook passes every event on unchanged whatever happens here.
#include <cstdint>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

inline constexpr std::uint32_t kLeftButtonUp = 0x0202;   // WM_LBUTTONUP
inline constexpr std::uint32_t kRightButtonUp = 0x0205;  // WM_RBUTTONUP

// `code` is the hook code (negative: pass on untouched), `message` the event's message identifier.
void OnMouseEvent(AimState& state, Platform& platform, int code, std::uint32_t message) noexcept;

// Whether OnMouseEvent would do anything with the event: the hook procedure only notes these and asks for
// OnMouseEvent to run from the message loop right after, so that it always returns at once (Windows drops
// a low-level hook that keeps the system waiting).
inline bool MouseEventWanted(int code, std::uint32_t message) {
    return code >= 0 && (message == kLeftButtonUp || message == kRightButtonUp);
}

}  // namespace qjx
