#pragma once
// The eight global hotkeys F2..F9 and what each does to the aim.
#include <cstdint>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

struct HotkeyDef {
    int id;
    int vk;
};
// Registered in this order, without modifier keys.
inline constexpr HotkeyDef kAimHotkeys[8] = {
    {1, 0x71}, {2, 0x72}, {3, 0x73}, {4, 0x74}, {5, 0x75}, {6, 0x76}, {7, 0x77}, {8, 0x78},
};

// Handles one WM_HOTKEY with the given id (1 = F2 ... 8 = F9).
void OnHotkey(AimState& state, Platform& platform, int id);

}  // namespace qjx
