#pragma once
// The system-wide low-level mouse hook through which button releases start and end aims.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "core/app_context.h"

namespace qjx::win32 {

// Sent (posted) to the hook's message-only window for each button release the hook has noted: wParam is
// the event's message identifier, lParam the hook code.
inline constexpr UINT kMouseEventMessage = WM_APP + 0x40;

// Installs the hook for every thread of the desktop and keeps its handle in state.MouseHookHandle (0 when
// the system refused it). `ctx` must outlive the hook. Installing again replaces the hook held before.
void InstallMouseHook(AppContext& ctx);
// Removes the hook held in state.MouseHookHandle (if any) and sets the field to 0.
void RemoveMouseHook(AimState& state);
// Only notes a button release (a message posted to this thread) and passes every event on unchanged at
// once; the clear or the aim runs through OnMouseEvent when the message loop takes that message.
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept;
// The window that receives the noted events (null before the first install).
HWND MouseEventWindow();

// While wanted (the shot preview is shown or may be), the hook also notes where the cursor moves: only the
// latest position is kept, and `moved` runs with it from the message loop, at most once every
// kCursorMoveMilliseconds; positions that come meanwhile are merged into the next run, never queued.
// About 30 a second: smooth to the eye, and each costs a repaint. Windows' clock ticks every 15.6 ms by
// default, so timers and GetTickCount64 land on its ticks: 31 ms is two of them (32 a second), where 33 ms
// would wait for a third (21 a second).
inline constexpr UINT kCursorMoveMilliseconds = 31;
void WatchCursorMoves(bool wanted);
void OnCursorMoves(void (*moved)(AppContext& ctx, POINT screen));
// QJX has put the cursor at `screen` itself: SetCursorPos passes no input event through the hook on
// Windows, so the move is noted here, as if the hook had seen it (Wine's hook sees it too: they merge).
void NoteCursorMove(POINT screen);

}  // namespace qjx::win32
