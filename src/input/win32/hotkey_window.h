#pragma once
// The global hotkeys F2..F9 on the main window, received by subclassing its window procedure.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "core/app_context.h"
#include "input/hotkey_scope.h"

namespace qjx::win32 {

// Posted to the main window when another window has come to the front.
inline constexpr UINT kForegroundChangedMessage = WM_APP + 0x41;

// Subclasses `main` on the first call (saving its procedure in state.OldWndProc) and makes the global
// hotkey `id` for the bare key `vk`. `ctx` must outlive the subclassing. False when the system refused the
// key (another program holds it); the other keys are made all the same.
bool RegisterAimHotkey(AppContext& ctx, HWND main, int id, int vk);
// Releases hotkeys 1..8 for other programs and keeps the subclassing: RegisterAimHotkey takes them again
// without subclassing a second time. A WM_HOTKEY still queued from before is ignored.
void GiveBackAimHotkeys(AimState& state, HWND main);
// With the keys only in the game ticked, gives F2..F9 back while another program's window is in front and
// takes them again once the game's or QJX's own is (registering them again and nothing else); unticked,
// takes them again if they were given back. A registration tells the notice line which keys are taken.
void ScopeAimHotkeys(AppContext& ctx, HWND main);
// The same for a known owner of the window in front.
void ScopeAimHotkeys(AppContext& ctx, HWND main, FrontOwner front);
// Puts the saved procedure back (only if the window was subclassed) and releases hotkeys 1..8.
void UnregisterAimHotkeys(AimState& state, HWND main);
// Handles WM_HOTKEY through OnHotkey, unless the keys are given back, and kForegroundChangedMessage through
// ScopeAimHotkeys; every message, WM_HOTKEY included, goes on to the saved procedure.
LRESULT CALLBACK HotkeyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace qjx::win32
