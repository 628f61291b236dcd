#include "input/win32/hotkey_window.h"

#include "input/hotkeys.h"

namespace qjx::win32 {
namespace {

// The context rides on the window itself, so the window procedure needs no global to find it.
constexpr wchar_t kContextProp[] = L"QJX.HotkeyContext";

AppContext* ContextOf(HWND window) { return static_cast<AppContext*>(GetPropW(window, kContextProp)); }

}  // namespace

bool RegisterAimHotkey(AppContext& ctx, HWND main, int id, int vk) {
    AimState& s = ctx.state;
    if (s.Subclassed == 0) {
        // The property goes on first: the new procedure may be called as soon as it is installed.
        SetPropW(main, kContextProp, &ctx);
        // Pointer-sized calls: a 32-bit window-long would cut a 64-bit procedure address in half.
        s.OldWndProc = static_cast<std::uintptr_t>(GetWindowLongPtrW(main, GWLP_WNDPROC));
        SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HotkeyWndProc));
        s.Subclassed = kTrue;
    }
    s.HotkeyId = id;
    s.HotkeyVk = vk;
    return RegisterHotKey(main, s.HotkeyId, 0, static_cast<UINT>(s.HotkeyVk)) != FALSE;
}

void UnregisterAimHotkeys(AimState& s, HWND main) {
    // Without a saved procedure there is nothing to put back; writing 0 would leave the window without one.
    if (s.Subclassed != 0) {
        SetWindowLongPtrW(main, GWLP_WNDPROC, static_cast<LONG_PTR>(s.OldWndProc));
        RemovePropW(main, kContextProp);
    }
    for (int id = 1; id <= 8; ++id) UnregisterHotKey(main, id);
    s.Subclassed = kFalse;
}

LRESULT CALLBACK HotkeyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    AppContext* ctx = ContextOf(window);
    if (!ctx) return DefWindowProcW(window, message, wParam, lParam);  // not ours: nothing saved to call
    if (message == WM_HOTKEY) OnHotkey(ctx->state, ctx->platform, static_cast<int>(wParam));
    const auto old = reinterpret_cast<WNDPROC>(ctx->state.OldWndProc);
    if (message == WM_NCDESTROY) RemovePropW(window, kContextProp);  // a property must not outlive its window
    return CallWindowProcW(old, window, message, wParam, lParam);
}

}  // namespace qjx::win32
