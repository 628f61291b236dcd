#pragma once
// The system-wide low-level mouse hook through which button releases start and end aims.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "core/app_context.h"

namespace qjx::win32 {

// Installs the hook for every thread of the desktop and keeps its handle in state.MouseHookHandle.
// `ctx` must outlive the hook. Installing again replaces the hook held before.
void InstallMouseHook(AppContext& ctx);
// Removes the hook held in state.MouseHookHandle (if any) and sets the field to 0.
void RemoveMouseHook(AimState& state);
// Decides through OnMouseEvent and always passes the event on unchanged.
LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept;

}  // namespace qjx::win32
