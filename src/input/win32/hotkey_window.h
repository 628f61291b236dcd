#pragma once
// The global hotkeys F2..F9 on the main window, received by subclassing its window procedure.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "core/app_context.h"

namespace qjx::win32 {

// Subclasses `main` on the first call (saving its procedure in state.OldWndProc) and makes the global
// hotkey `id` for the bare key `vk`. `ctx` must outlive the subclassing. False when the system refused the
// key (another program holds it); the other keys are made all the same.
bool RegisterAimHotkey(AppContext& ctx, HWND main, int id, int vk);
// Puts the saved procedure back (only if the window was subclassed) and releases hotkeys 1..8.
void UnregisterAimHotkeys(AimState& state, HWND main);
// Handles WM_HOTKEY through OnHotkey; every message, WM_HOTKEY included, goes on to the saved procedure.
LRESULT CALLBACK HotkeyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qjx::win32
