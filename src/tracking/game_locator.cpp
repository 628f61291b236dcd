#include "tracking/game_locator.h"

#include "core/numeric.h"

namespace qjx {

void FindGameProcess(AimState& state, Desktop& desktop) {
    state.GameProcessId = 0;
    const WindowHandle window = desktop.FindTopLevelWindow(kGameTitle);
    if (window != 0) state.GameProcessId = desktop.WindowProcessId(window);
}

bool GameNotMinimized(Desktop& desktop) {
    Rect rect;  // stays all zeros when there is no window or its rectangle cannot be read
    const WindowHandle window = desktop.FindTopLevelWindow(kGameTitle);
    if (window == 0) return true;
    // The system's own word first: not every system parks a minimised window at -32000 (Wine does not).
    if (desktop.WindowMinimised(window)) return false;
    desktop.WindowRect(window, rect);
    return rect.left != kMinimisedLeft;
}

void MeasureGameWindows(AimState& state, Desktop& desktop, std::uint32_t processId) {
    state.EnumProcessId = static_cast<std::int32_t>(processId);
    desktop.EnumTopLevelWindows([&](WindowHandle window) { GameWindowEnumProc(state, desktop, window); });
    state.WindowFoundMark.clear();
}

bool GameWindowEnumProc(AimState& state, Desktop& desktop, WindowHandle window) {
    // The mark first: once the game's window is found, the windows after it need no question to the system
    // (each one is a round trip to the window server under Wine).
    if (state.WindowFoundMark == kWindowFoundMark) return true;
    if (desktop.WindowProcessId(window) != static_cast<std::uint32_t>(state.EnumProcessId)) return true;
    const std::wstring description = DescribeWindow(state, desktop, window);
    // A stretched game window names neither 800 nor 1024: its size, a scale of one of them, tells it.
    if (IsTableWindowDescription(description) ||
        (!description.empty() && IsScaledGameWindowSize(state.GameWidth, state.GameHeight)))
        state.WindowFoundMark = kWindowFoundMark;
    return true;
}

std::wstring DescribeWindow(AimState& state, Desktop& desktop, WindowHandle window) {
    Rect rect;
    if (!desktop.WindowRect(window, rect)) return {};
    // Differences are taken in 64 bits and clamped into the 16-bit fields: a wrapped width would put
    // the probes and the overlay on the far side of the screen.
    const std::int64_t width = std::int64_t(rect.right) - rect.left;
    const std::int64_t height = std::int64_t(rect.bottom) - rect.top;
    state.GameLeft = Saturate16(rect.left);
    state.GameTop = Saturate16(rect.top);
    state.GameWidth = Saturate16(width);
    state.GameHeight = Saturate16(height);
    return L" x:" + std::to_wstring(rect.left) + L" y:" + std::to_wstring(rect.top) + L" " +
           std::to_wstring(width) + L" " + std::to_wstring(height) + L" ";
}

bool IsTableWindowDescription(const std::wstring& description) {
    return description.find(L"1024") != std::wstring::npos || description.find(L"800") != std::wstring::npos;
}

}  // namespace qjx
