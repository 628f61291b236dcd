// qjxprobe: answers one question about the Windows side for the end-to-end tests and exits. It reads
// what a player or a screen reader could see: windows, their texts and rectangles, screen pixels, the
// cursor and the registry. Output is UTF-8, one record per line, fields separated by tabs.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring Text(HWND w) {
    wchar_t buf[1024] = {};
    // WM_GETTEXT, as accessibility tools read a control, rather than GetWindowText's cached caption.
    SendMessageTimeoutW(w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000, nullptr);
    return buf;
}

std::wstring ClassOf(HWND w) {
    wchar_t buf[256] = {};
    GetClassNameW(w, buf, 256);
    return buf;
}

// A top-level window's title as the system keeps it: never waits on a busy program.
std::wstring Title(HWND w) {
    wchar_t buf[1024] = {};
    InternalGetWindowText(w, buf, 1024);
    return buf;
}

void PrintWindow(const char* kind, HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    const LONG_PTR ex = GetWindowLongPtrW(w, GWL_EXSTYLE);
    // Buttons also tell their check state, as an accessibility tool would read it.
    const bool button = ClassOf(w) == L"Button";
    const LRESULT check = button ? SendMessageW(w, BM_GETCHECK, 0, 0) : -1;
    std::printf("%s\t%llu\t%lu\t%ld\t%ld\t%ld\t%ld\t%d\t%llx\t%llx\t%d\t%s\t%s\n", kind,
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(w)), pid, r.left, r.top, r.right,
                r.bottom, IsWindowVisible(w) ? 1 : 0, static_cast<unsigned long long>(style),
                static_cast<unsigned long long>(ex), int(check), Utf8(ClassOf(w)).c_str(),
                Utf8(std::string_view(kind) == "top" ? Title(w) : Text(w)).c_str());
}

int Fail(const char* why) {
    std::fprintf(stderr, "qjxprobe: %s\n", why);
    return 2;
}

// A window of another program that counts the mouse events reaching it, to show that a flood through
// QJX's mouse hook loses and changes none. Button events are never merged by the system, so every one sent
// must arrive, at the point it was sent to (the window's centre). It is filled with kClicksColour, so the
// caller sees when it is on the screen, and it reports at the first middle-button release, which the
// caller sends after everything it counts: input arrives in order, so nothing sent before is still on its
// way. `ms` only bounds its life should that release never come.
constexpr COLORREF kClicksColour = RGB(0x5A, 0x1E, 0xC3);
struct ClickCount {
    long ldown = 0, lup = 0, rdown = 0, rup = 0, wheel = 0, elsewhere = 0;
    bool done = false;
    POINT centre{};
};
ClickCount gClicks;

int ClickWindow(int x, int y, int w, int h, int ms) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND win, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        const POINT at{short(LOWORD(lp)), short(HIWORD(lp))};
        const bool centred = at.x == gClicks.centre.x && at.y == gClicks.centre.y;
        switch (m) {
            case WM_LBUTTONDOWN: ++gClicks.ldown; break;
            case WM_LBUTTONUP: ++gClicks.lup; break;
            case WM_RBUTTONDOWN: ++gClicks.rdown; break;
            case WM_RBUTTONUP: ++gClicks.rup; break;
            case WM_MOUSEWHEEL: ++gClicks.wheel; return 0;  // screen coordinates: not compared
            case WM_MBUTTONUP: gClicks.done = true; return 0;
            default: return DefWindowProcW(win, m, wp, lp);
        }
        if (!centred) ++gClicks.elsewhere;
        return 0;
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"qjxprobe.clicks";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(kClicksColour);
    RegisterClassW(&wc);
    HWND win = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"qjxprobe clicks", WS_POPUP | WS_VISIBLE, x, y, w,
                               h, nullptr, nullptr, wc.hInstance, nullptr);
    if (!win) return Fail("cannot make the window");
    gClicks.centre = {w / 2, h / 2};
    SetForegroundWindow(win);
    std::printf("ready\n");
    std::fflush(stdout);
    const ULONGLONG start = GetTickCount64();
    MSG msg;
    while (!gClicks.done && GetTickCount64() - start < ULONGLONG(ms)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(win);
    std::printf("ldown %ld\nlup %ld\nrdown %ld\nrup %ld\nwheel %ld\nelsewhere %ld\n", gClicks.ldown, gClicks.lup,
                gClicks.rdown, gClicks.rup, gClicks.wheel, gClicks.elsewhere);
    return 0;
}

// Holds a global hotkey for `ms` milliseconds as another program would, printing "held" or "busy" at once
// and "hit" for each press that reaches it.
int HoldHotkey(UINT vk, int ms) {
    if (!RegisterHotKey(nullptr, 0x7001, 0, vk)) {
        std::printf("busy\n");
        return 0;
    }
    // Wine sees a key only while one of its windows has the X focus: a small window of ours takes it.
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"qjxprobe.hotkey";
    RegisterClassW(&wc);
    HWND win = CreateWindowExW(0, wc.lpszClassName, L"qjxprobe hotkey", WS_POPUP | WS_VISIBLE, 1180, 10, 60, 40,
                               nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(win);
    std::printf("held\n");
    std::fflush(stdout);
    const ULONGLONG start = GetTickCount64();
    MSG msg;
    while (GetTickCount64() - start < ULONGLONG(ms)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_HOTKEY) {
                std::printf("hit\n");
                std::fflush(stdout);
            }
    }
    UnregisterHotKey(nullptr, 0x7001);
    if (win) DestroyWindow(win);
    std::printf("done\n");
    return 0;
}

// A small window of another program that takes the keyboard focus and, for `ms` milliseconds, prints
// the virtual-key code of every key that reaches it, one a line, as a game would receive them. It says
// "ready" once it has the focus, so the caller knows when to type, and ends early at Escape. It is filled
// with kKeysColour, so the caller sees when X shows it and a click there reaches it.
constexpr COLORREF kKeysColour = RGB(0x2D, 0xA0, 0x6B);
bool gKeysDone = false;

int KeyWindow(int ms) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
            std::printf("%02x\n", unsigned(wp));
            std::fflush(stdout);
            if (wp == VK_ESCAPE) gKeysDone = true;
            return 0;
        }
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"qjxprobe.keys";
    wc.hbrBackground = CreateSolidBrush(kKeysColour);
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"qjxprobe keys", WS_POPUP | WS_VISIBLE | WS_BORDER, 1100, 900,
                             120, 80, nullptr, nullptr, wc.hInstance, nullptr);
    if (!w) return Fail("cannot make the window");
    SetForegroundWindow(w);
    SetFocus(w);
    const ULONGLONG start = GetTickCount64();
    bool ready = false;
    MSG msg;
    while (!gKeysDone && GetTickCount64() - start < ULONGLONG(ms)) {
        if (!ready && GetForegroundWindow() == w) {
            std::printf("ready\n");
            std::fflush(stdout);
            ready = true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DestroyWindow(w);
    return 0;
}

// A QJX from before 1.1.0, as a later start meets it: it holds QJX's lock and shows QJX's main window
// (class "QJX.Main", titled "QJX"), and answers every request sent to it with a no, as a window answers a
// message it does not know. Copied as QJX.exe (it carries no version resource, as that QJX did not), it is
// known by its file name. It prints "running" once it is there and lives for `ms` milliseconds.
int OldQjx(int ms) {
    HANDLE lock = CreateMutexW(nullptr, TRUE, L"Local\\QJX.Running");
    if (!lock || GetLastError() == ERROR_ALREADY_EXISTS) return Fail("QJX's lock is held already");
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QJX.Main";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, wc.lpszClassName, L"QJX", WS_POPUP | WS_VISIBLE, 20, 900, 100, 60, nullptr, nullptr,
                             wc.hInstance, nullptr);
    if (!w) return Fail("cannot make the window");
    std::printf("running\n");
    std::fflush(stdout);
    const ULONGLONG start = GetTickCount64();
    MSG msg;
    while (GetTickCount64() - start < ULONGLONG(ms)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    DestroyWindow(w);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return Fail("usage: qjxprobe windows|children TITLE|pixel X Y|pixels X Y W H|cursor|"
                              "pixel-list X Y...|keys MS|screenshot FILE.bmp|close TITLE|close-box TITLE|hotkey-free VK|reg-get NAME|reg-set NAME VALUE|reg-set-dword NAME N|reg-delete|live-objects|memory PID|clicks X Y W H MS|hotkey-hold VK MS|"
                              "minimize TITLE|restore TITLE|end-session TITLE|monitors|old-qjx MS");
    const std::wstring cmd = argv[1];
    const wchar_t* key = L"Software\\沃岚软件\\沃岚台球助手";

    if (cmd == L"windows") {  // every top-level window, in enumeration order
        EnumWindows([](HWND w, LPARAM) -> BOOL { PrintWindow("top", w); return TRUE; }, 0);
        return 0;
    }
    // The child windows of the top-level window with this title (and this class, when a fourth argument
    // names one: a message box of a program shares the program's title).
    if (cmd == L"children" && argc >= 3) {
        HWND top = FindWindowW(argc >= 4 ? argv[3] : nullptr, argv[2]);
        if (!top) return Fail("no such window");
        PrintWindow("top", top);
        EnumChildWindows(top, [](HWND w, LPARAM) -> BOOL { PrintWindow("child", w); return TRUE; }, 0);
        return 0;
    }
    if (cmd == L"pixel" && argc >= 4) {
        HDC dc = GetDC(nullptr);
        const COLORREF c = GetPixel(dc, _wtoi(argv[2]), _wtoi(argv[3]));
        ReleaseDC(nullptr, dc);
        std::printf("%06lx\n", static_cast<unsigned long>(c & 0xFFFFFF));
        return 0;
    }
    if (cmd == L"pixels" && argc >= 6) {  // a rectangle of the screen, one row of 0xBBGGRR values a line
        const int x = _wtoi(argv[2]), y = _wtoi(argv[3]), w = _wtoi(argv[4]), h = _wtoi(argv[5]);
        if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return Fail("bad size");
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY);
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col) {
                const std::uint32_t v = px[row * w + col];  // 0x00RRGGBB in memory order B,G,R,A
                const std::uint32_t c = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
                std::printf(col ? " %06x" : "%06x", c);
            }
            std::printf("\n");
        }
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return 0;
    }
    if (cmd == L"pixel-list" && argc >= 4) {  // several screen pixels at once: X Y X Y ..., one a line
        HDC dc = GetDC(nullptr);
        for (int i = 2; i + 1 < argc; i += 2)
            std::printf("%06lx\n", static_cast<unsigned long>(GetPixel(dc, _wtoi(argv[i]), _wtoi(argv[i + 1])) & 0xFFFFFF));
        ReleaseDC(nullptr, dc);
        return 0;
    }
    if (cmd == L"keys" && argc >= 3) {  // a plain focused window; prints the key codes it is sent
        return KeyWindow(_wtoi(argv[2]));
    }
    if ((cmd == L"close" || cmd == L"close-box") && argc >= 3) {  // asks the window (title, optional class)
        // to close, as the task bar does; close-box only a message box with that title (another window may
        // have the same title)
        HWND top = FindWindowW(cmd == L"close-box" ? L"#32770" : argc >= 4 ? argv[3] : nullptr, argv[2]);
        if (!top) return Fail("no such window");
        PostMessageW(top, WM_CLOSE, 0, 0);
        return 0;
    }
    if (cmd == L"hotkey-free" && argc >= 3) {  // can another program take this key now?
        const UINT vk = UINT(wcstoul(argv[2], nullptr, 0));
        if (!RegisterHotKey(nullptr, 0x7000, 0, vk)) {
            std::printf("held\n");
            return 0;
        }
        UnregisterHotKey(nullptr, 0x7000);
        std::printf("free\n");
        return 0;
    }
    if (cmd == L"screenshot" && argc >= 3) {  // the whole screen as a 24-bit BMP, as programs see it
        const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;  // bottom-up, as a BMP file stores it
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, x, y, SRCCOPY);
        GdiFlush();
        const DWORD stride = DWORD((w * 3 + 3) & ~3), size = stride * DWORD(h);
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof(fh) + sizeof(bi.bmiHeader);
        fh.bfSize = fh.bfOffBits + size;
        bi.bmiHeader.biSizeImage = size;
        FILE* f = _wfopen(argv[2], L"wb");
        if (f) {
            std::fwrite(&fh, sizeof fh, 1, f);
            std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
            std::fwrite(bits, 1, size, f);
            std::fclose(f);
        }
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return f ? 0 : Fail("cannot write the file");
    }
    if (cmd == L"idle") {  // stays alive with a hidden window, so Wine's desktop process lives on
        CreateWindowExW(0, L"STATIC", L"qjxprobe idle", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        return 0;
    }
    if (cmd == L"cursor") {
        POINT p{};
        GetCursorPos(&p);
        std::printf("%ld %ld\n", p.x, p.y);
        return 0;
    }
    if (cmd == L"reg-get" && argc >= 3) {
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return Fail("no key");
        DWORD type = 0, size = 0;
        LONG rc = RegQueryValueExW(k, argv[2], nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) {
            RegCloseKey(k);
            return Fail("no value");
        }
        std::vector<wchar_t> buf(size / sizeof(wchar_t) + 2, 0);
        RegQueryValueExW(k, argv[2], nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size);
        RegCloseKey(k);
        if (type != REG_SZ) {
            std::printf("type:%lu\n", type);
            return 0;
        }
        std::printf("%s\n", Utf8(buf.data()).c_str());
        return 0;
    }
    if ((cmd == L"reg-set" || cmd == L"reg-set-dword") && argc >= 4) {
        HKEY k = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
            return Fail("cannot create key");
        LONG rc;
        if (cmd == L"reg-set") {
            std::wstring v = argv[3];
            if (v.rfind(L"repeat:", 0) == 0) v = std::wstring(std::size_t(_wtoi(v.c_str() + 7)), L'1');
            rc = RegSetValueExW(k, argv[2], 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                DWORD((v.size() + 1) * sizeof(wchar_t)));
        } else {
            const DWORD n = DWORD(_wtoi(argv[3]));
            rc = RegSetValueExW(k, argv[2], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
        }
        RegCloseKey(k);
        return rc == ERROR_SUCCESS ? 0 : Fail("cannot write");
    }
    if (cmd == L"reg-delete") {
        RegDeleteKeyW(HKEY_CURRENT_USER, key);
        return 0;
    }
    if (cmd == L"live-objects") {  // QJX's own count of the GDI objects and windows it holds now, and of
        HWND main = FindWindowW(L"QJX.Main", nullptr);  // the tracking and the tracker ticks it has run
        if (!main) return Fail("no QJX window");
        DWORD_PTR gdi = 0, user = 0, ticks = 0, tracker = 0;
        if (!SendMessageTimeoutW(main, WM_APP + 0x51, 0, 0, SMTO_ABORTIFHUNG, 5000, &gdi) ||
            !SendMessageTimeoutW(main, WM_APP + 0x51, 1, 0, SMTO_ABORTIFHUNG, 5000, &user) ||
            !SendMessageTimeoutW(main, WM_APP + 0x51, 2, 0, SMTO_ABORTIFHUNG, 5000, &ticks) ||
            !SendMessageTimeoutW(main, WM_APP + 0x51, 3, 0, SMTO_ABORTIFHUNG, 5000, &tracker))
            return Fail("no answer");
        std::printf("gdi %lld\nuser %lld\nticks %lld\ntracker %lld\n", static_cast<long long>(gdi),
                    static_cast<long long>(user), static_cast<long long>(ticks), static_cast<long long>(tracker));
        return 0;
    }
    if (cmd == L"memory" && argc >= 3) {  // private bytes and working set of the process with this id
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                                     DWORD(wcstoul(argv[2], nullptr, 0)));
        if (!process) return Fail("cannot open the process");
        PROCESS_MEMORY_COUNTERS_EX counters{};
        counters.cb = sizeof counters;
        const BOOL ok = K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                                sizeof counters);
        CloseHandle(process);
        if (!ok) return Fail("no memory information");
        std::printf("private %llu\nworking %llu\n", static_cast<unsigned long long>(counters.PrivateUsage),
                    static_cast<unsigned long long>(counters.WorkingSetSize));
        return 0;
    }
    if ((cmd == L"minimize" || cmd == L"restore") && argc >= 3) {  // as "show the desktop" does, even to a
        HWND top = FindWindowW(nullptr, argv[2]);                   // window disabled under a modal box
        if (!top) return Fail("no such window");
        ShowWindowAsync(top, cmd == L"minimize" ? SW_MINIMIZE : SW_RESTORE);
        return 0;
    }
    if (cmd == L"end-session" && argc >= 3) {  // the system logging off: asks, then tells the session ends
        HWND top = FindWindowW(nullptr, argv[2]);
        if (!top) return Fail("no such window");
        DWORD_PTR agreed = 0;
        SendMessageTimeoutW(top, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &agreed);
        std::printf("query %d\n", int(agreed));
        std::fflush(stdout);
        SendMessageTimeoutW(top, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
        return 0;
    }
    if (cmd == L"monitors") {  // every monitor the system reports: left top right bottom, primary flag
        EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR m, HDC, LPRECT, LPARAM) -> BOOL {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            GetMonitorInfoW(m, &info);
            std::printf("%ld %ld %ld %ld %d\n", info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                        info.rcMonitor.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
            return TRUE;
        }, 0);
        return 0;
    }
    if (cmd == L"clicks" && argc >= 7)  // a window at X Y W H counting the mouse events it gets for MS
        return ClickWindow(_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]), _wtoi(argv[6]));
    if (cmd == L"hotkey-hold" && argc >= 4)  // holds VK for MS, printing each press it receives
        return HoldHotkey(UINT(wcstoul(argv[2], nullptr, 0)), _wtoi(argv[3]));
    if (cmd == L"old-qjx" && argc >= 3) return OldQjx(_wtoi(argv[2]));  // a QJX before 1.1.0, for MS
    return Fail("unknown command");
}
