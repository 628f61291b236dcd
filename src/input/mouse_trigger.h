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

}  // namespace qjx
