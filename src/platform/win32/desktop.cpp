#include "platform/win32/desktop.h"

#include <string>
#include <vector>

#include "platform/win32/handles.h"

namespace qjx::win32 {
namespace {

HWND ToHwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) noexcept {
    try {
        reinterpret_cast<std::vector<WindowHandle>*>(param)->push_back(reinterpret_cast<WindowHandle>(window));
        return TRUE;
    } catch (...) {
        return FALSE;  // out of memory: an exception must not unwind through user32's frames
    }
}

}  // namespace

WindowHandle Win32Desktop::FindTopLevelWindow(std::wstring_view title) {
    const std::wstring text(title);  // FindWindowW needs a terminated string
    // The W call: the narrow one would pass the Chinese title through the ANSI code page.
    return reinterpret_cast<WindowHandle>(FindWindowW(nullptr, text.c_str()));
}

std::uint32_t Win32Desktop::WindowProcessId(WindowHandle window) {
    DWORD pid = 0;
    if (window == 0 || GetWindowThreadProcessId(ToHwnd(window), &pid) == 0) return 0;
    return pid;
}

void Win32Desktop::EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) {
    // The handles are gathered first and visited afterwards, so `visit` may take any time and even
    // throw without running inside EnumWindows; the order stays the platform's.
    std::vector<WindowHandle> windows;
    windows.reserve(256);
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (WindowHandle window : windows) visit(window);
}

bool Win32Desktop::WindowRect(WindowHandle window, Rect& rect) {
    RECT r;
    if (window == 0 || !GetWindowRect(ToHwnd(window), &r)) return false;
    rect = {r.left, r.top, r.right, r.bottom};
    return true;
}

bool Win32Desktop::WindowMinimised(WindowHandle window) { return window != 0 && IsIconic(ToHwnd(window)); }

namespace {

// The RID of the token's mandatory label, or nothing where the system does not tell it.
std::optional<std::uint32_t> TokenIntegrity(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    if (size == 0 || size > 4096) return std::nullopt;
    std::vector<std::uint8_t> buffer(size);
    if (!GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) return std::nullopt;
    const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
    PSID sid = label->Label.Sid;
    if (!sid || !IsValidSid(sid)) return std::nullopt;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count == 0) return std::nullopt;
    return static_cast<std::uint32_t>(*GetSidSubAuthority(sid, count - 1));
}

}  // namespace

Desktop::ProcessReach Win32Desktop::ReachOfProcess(std::uint32_t processId) {
    ProcessReach reach;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        // Gone in between is no sign of rights; anything else (access denied) is.
        reach.opened = GetLastError() == ERROR_INVALID_PARAMETER;
        reach.tokenOpened = reach.opened;
        return reach;
    }
    HANDLE token = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &token)) {
        reach.tokenOpened = false;
        return reach;
    }
    UniqueHandle owned(token);
    reach.integrity = TokenIntegrity(token);
    return reach;
}

std::optional<std::uint32_t> Win32Desktop::OwnIntegrity() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
    UniqueHandle owned(token);
    return TokenIntegrity(token);
}

Colour Win32Desktop::ScreenPixel(int x, int y) {
    WindowDc screen(nullptr);
    if (!screen) return kInvalidColour;
    return GetPixel(screen.get(), x, y);  // COLORREF is 0x00BBGGRR; CLR_INVALID off the screen
}

Rect VirtualScreen() {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace qjx::win32
