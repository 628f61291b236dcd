#include "input/win32/mouse_hook.h"

#include "input/mouse_trigger.h"

namespace qjx::win32 {
namespace {

// A low-level hook procedure receives no user data, so the context it works on has to be reachable from
// here. Set by InstallMouseHook, cleared by RemoveMouseHook; only the user-interface thread touches it.
AppContext* g_hookContext = nullptr;

}  // namespace

void InstallMouseHook(AppContext& ctx) {
    if (ctx.state.MouseHookHandle != 0) RemoveMouseHook(ctx.state);  // one hook, one owner
    g_hookContext = &ctx;
    // The system calls a low-level hook on this thread, through its message loop, for every desktop event.
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, MouseHookProc, GetModuleHandleW(nullptr), 0);
    ctx.state.MouseHookHandle = reinterpret_cast<std::uintptr_t>(hook);
}

void RemoveMouseHook(AimState& state) {
    if (state.MouseHookHandle != 0) UnhookWindowsHookEx(reinterpret_cast<HHOOK>(state.MouseHookHandle));
    state.MouseHookHandle = 0;
    g_hookContext = nullptr;
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (AppContext* ctx = g_hookContext)
        OnMouseEvent(ctx->state, ctx->platform, code, static_cast<std::uint32_t>(wParam));
    // The hook only watches: every event goes on exactly as it came.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace qjx::win32
