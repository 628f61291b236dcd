#pragma once
// Top-level windows and screen pixels through user32/gdi32.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include "platform/ports.h"

namespace qjx::win32 {

class Win32Desktop : public qjx::Desktop {
public:
    WindowHandle FindTopLevelWindow(std::wstring_view title) override;
    std::uint32_t WindowProcessId(WindowHandle window) override;
    void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override;
    bool WindowRect(WindowHandle window, Rect& rect) override;
    Colour ScreenPixel(int x, int y) override;
    bool WindowMinimised(WindowHandle window) override;
    ProcessReach ReachOfProcess(std::uint32_t processId) override;
    std::optional<std::uint32_t> OwnIntegrity() override;
};

// The rectangle of all monitors together, in screen pixels.
Rect VirtualScreen();

}  // namespace qjx::win32
