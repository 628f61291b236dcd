#include <gtest/gtest.h>

#include "input/win32/hotkey_window.h"  // first: it tames windows.h for the headers below

#include "fakes.h"
#include "input/hotkeys.h"
#include "platform/win32/handles.h"

namespace qjx::win32 {
namespace {

// What the window's own procedure saw, kept in the window's user data.
struct Seen {
    int hotkeys = 0;
    int others = 0;
};

constexpr UINT kProbe = WM_APP + 7;

LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        if (message == WM_HOTKEY) ++seen->hotkeys;
        if (message == kProbe) {
            ++seen->others;
            return 42;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* OwnClass() {
    static const ATOM atom = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = OwnProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QjxHotkeyTestWindow";
        return RegisterClassExW(&wc);
    }();
    return reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(atom));
}

UniqueWindow MakeWindow(Seen& seen) {
    UniqueWindow w(CreateWindowExW(0, OwnClass(), L"", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr));
    SetWindowLongPtrW(w.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&seen));
    return w;
}

LONG_PTR ProcOf(HWND w) { return GetWindowLongPtrW(w, GWLP_WNDPROC); }

void RegisterAll(AppContext& ctx, HWND window) {
    for (const auto& key : kAimHotkeys) RegisterAimHotkey(ctx, window, key.id, key.vk);
}

struct HotkeyWindow : ::testing::Test {
    fake::World world;
    AppContext ctx{world.state, world.platform};
    Seen seen;
    UniqueWindow main = MakeWindow(seen);

    void TearDown() override {
        if (world.state.Subclassed) UnregisterAimHotkeys(world.state, main.get());
    }
};

TEST_F(HotkeyWindow, SubclassesOnceAndKeepsTheOldProcedure) {
    ASSERT_TRUE(main);
    const LONG_PTR own = ProcOf(main.get());
    RegisterAll(ctx, main.get());
    EXPECT_EQ(ProcOf(main.get()), reinterpret_cast<LONG_PTR>(&HotkeyWndProc));
    EXPECT_EQ(world.state.OldWndProc, static_cast<std::uintptr_t>(own));  // not itself: no endless loop
    EXPECT_TRUE(world.state.Subclassed);
    EXPECT_EQ(world.state.HotkeyId, 8);
    EXPECT_EQ(world.state.HotkeyVk, VK_F9);
}

TEST_F(HotkeyWindow, HotkeysReachTheCoreAndEveryMessageTheOldProcedure) {
    RegisterAll(ctx, main.get());
    SendMessageW(main.get(), WM_HOTKEY, 8, MAKELPARAM(0, VK_F9));  // F9 hides the main window
    EXPECT_FALSE(world.shell.mainVisible);
    EXPECT_TRUE(world.state.NextMainVisible);
    EXPECT_EQ(seen.hotkeys, 1);
    EXPECT_EQ(SendMessageW(main.get(), kProbe, 0, 0), 42);  // results come back unchanged
    EXPECT_EQ(seen.others, 1);

    // A posted hotkey goes the same way through the message loop.
    PostMessageW(main.get(), WM_HOTKEY, 8, MAKELPARAM(0, VK_F9));
    MSG msg;
    while (PeekMessageW(&msg, main.get(), 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_TRUE(world.shell.mainVisible);
    EXPECT_EQ(seen.hotkeys, 2);
}

TEST_F(HotkeyWindow, UnregisteringRestoresTheProcedureAndFreesTheKeys) {
    const LONG_PTR own = ProcOf(main.get());
    RegisterAll(ctx, main.get());

    Seen otherSeen;
    UniqueWindow other = MakeWindow(otherSeen);
    const bool heldByUs = !RegisterHotKey(other.get(), 100, 0, VK_F2);
    if (!heldByUs) UnregisterHotKey(other.get(), 100);

    UnregisterAimHotkeys(world.state, main.get());
    EXPECT_EQ(ProcOf(main.get()), own);
    EXPECT_FALSE(world.state.Subclassed);
    SendMessageW(main.get(), WM_HOTKEY, 8, 0);
    EXPECT_TRUE(world.shell.mainVisible);  // the core no longer hears it
    EXPECT_EQ(seen.hotkeys, 1);

    EXPECT_TRUE(heldByUs) << "another window could take F2 while we held it";
    for (const auto& key : kAimHotkeys) {
        EXPECT_TRUE(RegisterHotKey(other.get(), 100 + key.id, 0, key.vk)) << key.vk;
        UnregisterHotKey(other.get(), 100 + key.id);
    }
}

TEST_F(HotkeyWindow, UnregisteringWithoutSubclassingLeavesTheProcedureAlone) {
    const LONG_PTR own = ProcOf(main.get());
    UnregisterAimHotkeys(world.state, main.get());
    EXPECT_EQ(ProcOf(main.get()), own);
    EXPECT_EQ(SendMessageW(main.get(), kProbe, 0, 0), 42);
}

TEST_F(HotkeyWindow, SubclassingAgainAfterUnregistering) {
    const LONG_PTR own = ProcOf(main.get());
    RegisterAll(ctx, main.get());
    UnregisterAimHotkeys(world.state, main.get());
    RegisterAll(ctx, main.get());
    EXPECT_EQ(world.state.OldWndProc, static_cast<std::uintptr_t>(own));
    SendMessageW(main.get(), WM_HOTKEY, 8, 0);
    EXPECT_FALSE(world.shell.mainVisible);
    EXPECT_EQ(seen.hotkeys, 1);
}

}  // namespace
}  // namespace qjx::win32
