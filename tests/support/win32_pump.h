#pragma once
// Letting a Win32 test's own windows run: pump what is queued, or pump until something holds.
#include <windows.h>
// winbase.h defines Yield() as an empty macro, which would erase MessagePump::Yield.
#ifdef Yield
#undef Yield
#endif

#include <chrono>
#include <functional>
#include <thread>

namespace qjx::test {

inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Handles only the posted messages queued now (what a window asked of itself for later), no paint.
inline void PumpPosted() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Pumps for about `milliseconds`, whatever arrives: low-level hooks, for one, run through this loop.
inline void PumpFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    do {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

// Pumps until `ready` holds or about `milliseconds` have passed; true when it held.
inline bool WaitFor(const std::function<bool()>& ready, int milliseconds = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        Pump();
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace qjx::test
