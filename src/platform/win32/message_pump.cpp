#include "platform/win32/message_pump.h"

#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

namespace qjx::win32 {

void Win32MessagePump::Yield() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Taken off the queue here, it must go back or the main loop would never see it; stopping
            // now keeps PeekMessageW from handing the same quit back in an endless loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace qjx::win32
