#pragma once
// Tells a window each time another window comes to the front, through the system's foreground event
// (no polling).
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "platform/win32/handles.h"

namespace qjx::win32 {

class ForegroundWatch {
public:
    ForegroundWatch() = default;
    ~ForegroundWatch() { Stop(); }
    ForegroundWatch(const ForegroundWatch&) = delete;
    ForegroundWatch& operator=(const ForegroundWatch&) = delete;

    // From now on posts `message` to `target` (the calling thread's window) at every foreground change.
    // One watch runs at a time in a process; starting another stops the first's posts. False when the
    // system refused the event hook.
    bool Start(HWND target, UINT message);
    void Stop() noexcept;
    bool Running() const noexcept { return static_cast<bool>(hook_); }

private:
    UniqueWinEventHook hook_;
};

}  // namespace qjx::win32
