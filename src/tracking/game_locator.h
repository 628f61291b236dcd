#pragma once
// Finds the game by its window title and measures its table window among the windows of its process.
#include <cstdint>
#include <string>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx {

inline constexpr wchar_t kGameTitle[] = L"QQGame-桌Q(2D桌球)角色版";
inline constexpr wchar_t kWindowFoundMark[] = L"已找到";
// Where the window system parks a minimised top-level window.
inline constexpr std::int32_t kMinimisedLeft = -32000;

// GameProcessId = the process of the window titled kGameTitle, or 0 when there is none.
void FindGameProcess(AimState& state, Desktop& desktop);

// False only when the titled window (searched afresh) is reported minimised or sits at the minimised
// position.
bool GameNotMinimized(Desktop& desktop);

// Measures the top-level windows of `processId` in enumeration order until one is recognised as the
// table window; GameLeft/Top/Width/Height end as that window's rectangle, or the last one measured.
void MeasureGameWindows(AimState& state, Desktop& desktop, std::uint32_t processId);

// One step of the enumeration; always asks to continue.
bool GameWindowEnumProc(AimState& state, Desktop& desktop, WindowHandle window);

// Stores the window's rectangle in GameLeft/Top/Width/Height and returns " x:L y:T W H ". A rectangle
// that cannot be read leaves the fields as they were and gives an empty text, which matches nothing.
std::wstring DescribeWindow(AimState& state, Desktop& desktop, WindowHandle window);

// The table window is told by "1024" or "800" anywhere in its description, position included. (The
// enumeration also takes a window whose size is a stretched game window's, see IsScaledGameWindowSize.)
bool IsTableWindowDescription(const std::wstring& description);

}  // namespace qjx
