#include "input/win32/mouse_hook.h"

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "input/mouse_trigger.h"
#include "input/move_requests.h"

namespace qjx::win32 {
namespace {

// A low-level hook procedure receives no user data, so the context it works on has to be reachable from
// here. Set by InstallMouseHook, cleared by RemoveMouseHook; only the user-interface thread touches it.
AppContext* g_hookContext = nullptr;
HWND g_eventWindow = nullptr;

constexpr wchar_t kEventClass[] = L"QJX.MouseEvents";

// Cursor moves: the hook keeps the latest position and asks for one run at a time.
std::atomic<bool> g_watchMoves{false};
MoveRequests g_moveRequests;
std::atomic<std::uint64_t> g_lastMove{0};
void (*g_moved)(AppContext&, POINT) = nullptr;
ULONGLONG g_lastMoveRun = 0;
bool g_moveTimer = false;
constexpr UINT_PTR kMoveTimer = 1;

std::uint64_t Pack(POINT p) { return (std::uint64_t(std::uint32_t(p.x)) << 32) | std::uint32_t(p.y); }
POINT Unpack(std::uint64_t v) { return POINT{LONG(std::int32_t(v >> 32)), LONG(std::int32_t(v & 0xFFFFFFFFu))}; }

// Runs the move handler for the latest position, unless one ran less than the interval ago: then once
// the interval is over.
void RunMoves(HWND window) {
    const ULONGLONG now = GetTickCount64();
    if (now - g_lastMoveRun < kCursorMoveMilliseconds) {
        if (!g_moveTimer && SetTimer(window, kMoveTimer, UINT(kCursorMoveMilliseconds - (now - g_lastMoveRun)), nullptr))
            g_moveTimer = true;
        if (g_moveTimer) return;
    }
    g_lastMoveRun = now;
    // A move noted from here on asks for a run of its own.
    g_moveRequests.Taken();
    if (AppContext* ctx = g_hookContext; ctx && g_moved && g_watchMoves.load()) g_moved(*ctx, Unpack(g_lastMove.load()));
}

// The releases the hook has noted, in order, and the thread that posts each to the event window. Handing
// an event to that thread costs the hook a lock and a wake-up (no call into the window system), so a
// release costs the system's call no more than a move; the thread posts them in the order noted.
struct Noted {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE ready = CONDITION_VARIABLE_INIT;
    std::vector<std::pair<WPARAM, LPARAM>> events;
    HWND window = nullptr;
    bool posterRunning = false;
};
Noted g_noted;

DWORD WINAPI PostNotedEvents(void*) {
    std::vector<std::pair<WPARAM, LPARAM>> batch;
    batch.reserve(64);
    for (;;) {
        AcquireSRWLockExclusive(&g_noted.lock);
        while (g_noted.events.empty()) SleepConditionVariableSRW(&g_noted.ready, &g_noted.lock, INFINITE, 0);
        batch.swap(g_noted.events);
        HWND window = g_noted.window;
        ReleaseSRWLockExclusive(&g_noted.lock);
        // A post the system refused (the queue full while the loop is busy) is tried again: a release must
        // still clear, and a move request lost would leave the preview behind the cursor for good.
        for (const auto& [message, code] : batch)
            PostUntilTaken([&] { return PostMessageW(window, kMouseEventMessage, message, code) != FALSE; },
                           [&] { return IsWindow(window) != FALSE; }, [] { Sleep(kCursorMoveMilliseconds); });
        batch.clear();
    }
}

void StartPoster(HWND window) {
    AcquireSRWLockExclusive(&g_noted.lock);
    g_noted.window = window;
    const bool start = !g_noted.posterRunning;
    if (start) g_noted.events.reserve(64);
    ReleaseSRWLockExclusive(&g_noted.lock);
    if (!start) return;
    // Lives as long as the process: it sleeps while nothing is noted.
    HANDLE thread = CreateThread(nullptr, 64 * 1024, PostNotedEvents, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) return;  // the hook then posts by itself
    CloseHandle(thread);
    AcquireSRWLockExclusive(&g_noted.lock);
    g_noted.posterRunning = true;
    ReleaseSRWLockExclusive(&g_noted.lock);
}

void Note(WPARAM message, LPARAM code) noexcept {
    AcquireSRWLockExclusive(&g_noted.lock);
    bool handed = false;
    if (g_noted.posterRunning) {
        try {
            g_noted.events.emplace_back(message, code);
            handed = true;
        } catch (...) {
        }
    }
    ReleaseSRWLockExclusive(&g_noted.lock);
    if (handed)
        WakeConditionVariable(&g_noted.ready);
    else if (!PostMessageW(g_eventWindow, kMouseEventMessage, message, code) && message == WM_MOUSEMOVE)
        g_moveRequests.Refused();  // the hook cannot wait to try again: the next move asks anew
}

LRESULT CALLBACK EventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == kMouseEventMessage && wParam == WM_MOUSEMOVE) {
        RunMoves(window);
        return 0;
    }
    if (message == WM_TIMER && wParam == kMoveTimer) {
        KillTimer(window, kMoveTimer);
        g_moveTimer = false;
        RunMoves(window);
        return 0;
    }
    if (message == kMouseEventMessage) {
        // The clear or the aim the hook asked for, run from the message loop: the hook has long returned,
        // so a modal box opened in one of the aim's yields holds no mouse event of the desktop.
        if (AppContext* ctx = g_hookContext)
            OnMouseEvent(ctx->state, ctx->platform, static_cast<int>(lParam), static_cast<std::uint32_t>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND EventWindow() {
    if (g_eventWindow && IsWindow(g_eventWindow)) return g_eventWindow;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = EventWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kEventClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    // Message-only: never shown, never enumerated among the desktop's windows, on this (the hook's) thread.
    g_eventWindow = CreateWindowExW(0, kEventClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    return g_eventWindow;
}

}  // namespace

HWND MouseEventWindow() { return g_eventWindow; }

void WatchCursorMoves(bool wanted) { g_watchMoves.store(wanted); }

void OnCursorMoves(void (*moved)(AppContext& ctx, POINT screen)) { g_moved = moved; }

void NoteCursorMove(POINT screen) {
    if (!g_watchMoves.load() || !g_eventWindow) return;
    g_lastMove.store(Pack(screen));
    if (g_moveRequests.Ask() && !PostMessageW(g_eventWindow, kMouseEventMessage, WM_MOUSEMOVE, HC_ACTION))
        g_moveRequests.Refused();
}

void InstallMouseHook(AppContext& ctx) {
    if (ctx.state.MouseHookHandle != 0) RemoveMouseHook(ctx.state);  // one hook, one owner
    g_hookContext = &ctx;
    HHOOK hook = nullptr;
    // Without the window the noted events would go nowhere: no hook is better than a hook that does nothing.
    if (HWND window = EventWindow()) {
        StartPoster(window);
        // The system calls a low-level hook on this thread, through its message loop, for every desktop event.
        hook = SetWindowsHookExW(WH_MOUSE_LL, MouseHookProc, GetModuleHandleW(nullptr), 0);
    }
    ctx.state.MouseHookHandle = reinterpret_cast<std::uintptr_t>(hook);
}

void RemoveMouseHook(AimState& state) {
    if (state.MouseHookHandle != 0) UnhookWindowsHookEx(reinterpret_cast<HHOOK>(state.MouseHookHandle));
    state.MouseHookHandle = 0;
    g_hookContext = nullptr;
    // Releases noted but not yet handled are dropped with the context; the window stays for a later install.
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    // Note the event and return: that is all the work done inside the system's call.
    if (g_hookContext && g_eventWindow && MouseEventWanted(code, static_cast<std::uint32_t>(wParam)))
        Note(wParam, static_cast<LPARAM>(code));
    else if (code >= 0 && wParam == WM_MOUSEMOVE && g_watchMoves.load(std::memory_order_relaxed) && g_eventWindow) {
        g_lastMove.store(Pack(reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam)->pt));
        if (g_moveRequests.Ask()) Note(wParam, static_cast<LPARAM>(code));
    }
    // The hook only watches: every event goes on exactly as it came.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace qjx::win32
