#include "input/win32/foreground_watch.h"

namespace qjx::win32 {
namespace {

// A win-event procedure receives no user data: where to post is kept here. Only the thread that set the
// hook touches these (an out-of-context event is delivered through that thread's message loop).
HWINEVENTHOOK g_hook = nullptr;
HWND g_target = nullptr;
UINT g_message = 0;

void CALLBACK OnForeground(HWINEVENTHOOK hook, DWORD event, HWND, LONG, LONG, DWORD, DWORD) {
    // Only noted and posted: the keys are registered or given back from the message loop.
    if (hook == g_hook && event == EVENT_SYSTEM_FOREGROUND && g_target) PostMessageW(g_target, g_message, 0, 0);
}

}  // namespace

bool ForegroundWatch::Start(HWND target, UINT message) {
    Stop();
    // Out of context: no code of QJX is loaded into other processes, and every process's change is seen,
    // QJX's own included.
    hook_.reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, &OnForeground, 0, 0,
                                WINEVENT_OUTOFCONTEXT));
    if (!hook_) return false;
    g_hook = hook_.get();
    g_target = target;
    g_message = message;
    return true;
}

void ForegroundWatch::Stop() noexcept {
    if (hook_ && g_hook == hook_.get()) {
        g_hook = nullptr;
        g_target = nullptr;
    }
    hook_.reset();
}

}  // namespace qjx::win32
