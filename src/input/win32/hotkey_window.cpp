#include "input/win32/hotkey_window.h"

#include <vector>

#include "core/notices.h"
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
    s.HotkeysGivenBack = kFalse;
    return RegisterHotKey(main, s.HotkeyId, 0, static_cast<UINT>(s.HotkeyVk)) != FALSE;
}

void GiveBackAimHotkeys(AimState& s, HWND main) {
    for (int id = 1; id <= 8; ++id) UnregisterHotKey(main, id);
    s.HotkeysGivenBack = kTrue;
}

void ScopeAimHotkeys(AppContext& ctx, HWND main) {
    DWORD front = 0;
    if (HWND w = GetForegroundWindow()) GetWindowThreadProcessId(w, &front);
    ScopeAimHotkeys(ctx, main, OwnerOfFront(front, ctx.state.GameProcessId, GetCurrentProcessId()));
}

void ScopeAimHotkeys(AppContext& ctx, HWND main, FrontOwner front) {
    AimState& s = ctx.state;
    const bool hold = ShouldHoldHotkeys(ctx.platform.options.KeysOnlyInGame(), front);
    switch (NextHotkeyStep(s.HotkeysGivenBack == 0, hold)) {
        case HotkeyStep::Keep: break;
        case HotkeyStep::GiveBack: GiveBackAimHotkeys(s, main); break;
        case HotkeyStep::Take: {
            std::vector<int> taken;
            for (const HotkeyDef& key : kAimHotkeys)
                if (!RegisterAimHotkey(ctx, main, key.id, key.vk)) taken.push_back(key.vk);
            if (ctx.platform.notices) TellHotkeysTaken(*ctx.platform.notices, taken);
            break;
        }
    }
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
    if (message == WM_HOTKEY && ctx->state.HotkeysGivenBack == 0) OnHotkey(ctx->state, ctx->platform, static_cast<int>(wParam));
    if (message == kForegroundChangedMessage) {
        ScopeAimHotkeys(*ctx, window);
        return 0;
    }
    const auto old = reinterpret_cast<WNDPROC>(ctx->state.OldWndProc);
    if (message == WM_NCDESTROY) RemovePropW(window, kContextProp);  // a property must not outlive its window
    return CallWindowProcW(old, window, message, wParam, lParam);
}

}  // namespace qjx::win32
