#include <gtest/gtest.h>

#include "input/win32/hotkey_window.h"  // first: it tames windows.h for the headers below

#include "core/notices.h"
#include "fakes.h"
#include "input/win32/foreground_watch.h"
#include "win32_pump.h"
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

// Whether another window may register the key now (and lets it go again at once).
bool FreeForOthers(HWND other, int vk) {
    if (!RegisterHotKey(other, 200, 0, static_cast<UINT>(vk))) return false;
    UnregisterHotKey(other, 200);
    return true;
}

// The keys only in the game: given back while another program is in front, taken again for the game or
// QJX itself, by registering them and nothing else; unticked, held whatever is in front.
TEST_F(HotkeyWindow, TheKeysAreGivenBackForAnotherProgramAndTakenAgainWithoutASecondSubclassing) {
    Notices notices(world.shell);
    world.platform.notices = &notices;
    Seen otherSeen;
    UniqueWindow other = MakeWindow(otherSeen);
    const LONG_PTR own = ProcOf(main.get());
    RegisterAll(ctx, main.get());
    TellStartup(notices, 1, {});

    struct Step {
        const char* what;
        bool onlyInGame;
        FrontOwner front;
        bool held;
    } steps[] = {
        {"unticked, another program in front", false, FrontOwner::Other, true},
        {"ticked, QJX in front", true, FrontOwner::ThisProgram, true},
        {"ticked, another program in front", true, FrontOwner::Other, false},
        {"ticked, nothing in front", true, FrontOwner::Nobody, false},
        {"ticked, the game in front", true, FrontOwner::Game, true},
        {"ticked, another program again", true, FrontOwner::Other, false},
        {"unticked while another program is in front", false, FrontOwner::Other, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        world.options.keysOnlyInGame = s.onlyInGame;
        ScopeAimHotkeys(ctx, main.get(), s.front);
        for (const auto& key : kAimHotkeys) EXPECT_EQ(FreeForOthers(other.get(), key.vk), !s.held) << key.vk;
        EXPECT_EQ(world.state.HotkeysGivenBack != 0, !s.held);
        // Subclassed once: the saved procedure is still the window's own, not the hotkey procedure.
        EXPECT_EQ(ProcOf(main.get()), reinterpret_cast<LONG_PTR>(&HotkeyWndProc));
        EXPECT_EQ(world.state.OldWndProc, static_cast<std::uintptr_t>(own));
        EXPECT_EQ(world.shell.notice, L"") << "no key was taken by another";

        // A hotkey still queued from before the keys were given back does nothing.
        const int before = seen.hotkeys;
        const bool visible = world.shell.mainVisible;
        PostMessageW(main.get(), WM_HOTKEY, 8, MAKELPARAM(0, VK_F9));
        test::PumpPosted();
        EXPECT_EQ(world.shell.mainVisible, s.held ? !visible : visible) << "F9 acts only while the keys are held";
        EXPECT_EQ(seen.hotkeys, before + 1) << "the window's own procedure sees every message";
    }
}

// Taking the keys back tells the notice line which of them another program took meanwhile; giving them
// back leaves the line as the last registration left it.
TEST_F(HotkeyWindow, TheNoticeKeepsWhatTheLastRegistrationFound) {
    Notices notices(world.shell);
    world.platform.notices = &notices;
    world.options.keysOnlyInGame = true;
    Seen otherSeen;
    UniqueWindow other = MakeWindow(otherSeen);
    RegisterAll(ctx, main.get());
    TellStartup(notices, 1, {});

    ScopeAimHotkeys(ctx, main.get(), FrontOwner::Other);
    ASSERT_TRUE(RegisterHotKey(other.get(), 300, 0, VK_F5)) << "F5 given back";
    EXPECT_EQ(world.shell.notice, L"") << "giving back tells nothing";

    ScopeAimHotkeys(ctx, main.get(), FrontOwner::Game);
    EXPECT_EQ(world.shell.notice, L"提示：F5 被其他程序占用");
    EXPECT_FALSE(FreeForOthers(other.get(), VK_F2)) << "the other keys are held again";

    ScopeAimHotkeys(ctx, main.get(), FrontOwner::Other);
    EXPECT_EQ(world.shell.notice, L"提示：F5 被其他程序占用") << "kept while the keys are given back";

    UnregisterHotKey(other.get(), 300);
    ScopeAimHotkeys(ctx, main.get(), FrontOwner::Game);
    EXPECT_EQ(world.shell.notice, L"");
    EXPECT_FALSE(FreeForOthers(other.get(), VK_F5));
}

// A foreground change reaches the main window as a posted message, which decides where the keys belong
// from the window really in front: a window of this test, so QJX's own process, and the keys are held.
TEST_F(HotkeyWindow, AForegroundChangeIsPostedAndDecidedFromTheWindowInFront) {
    world.options.keysOnlyInGame = true;
    RegisterAll(ctx, main.get());
    Seen frontSeen, laterSeen;
    auto shown = [](const wchar_t* title, int left) {
        return UniqueWindow(CreateWindowExW(0, OwnClass(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, 0, 80, 80,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    };
    UniqueWindow front = shown(L"front", 0);
    UniqueWindow later = shown(L"later", 100);  // in front now: the change below is a real one
    ASSERT_TRUE(front && later);
    ASSERT_TRUE(SetForegroundWindow(later.get()));
    test::Pump();
    GiveBackAimHotkeys(world.state, main.get());
    ForegroundWatch watch;
    ASSERT_TRUE(watch.Start(main.get(), kForegroundChangedMessage));

    ASSERT_TRUE(SetForegroundWindow(front.get()));
    // Wine 8 changes the foreground without the event Windows raises for it: raised here as Windows would.
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, front.get(), OBJID_WINDOW, CHILDID_SELF);
    ASSERT_TRUE(test::WaitFor([&] { return world.state.HotkeysGivenBack == 0; }))
        << "the keys taken again once a window of this process came to the front";
    Seen otherSeen;
    UniqueWindow other = MakeWindow(otherSeen);
    EXPECT_FALSE(FreeForOthers(other.get(), VK_F2));

    watch.Stop();
    EXPECT_FALSE(watch.Running());
}

}  // namespace
}  // namespace qjx::win32
