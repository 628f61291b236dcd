#include "standin/app/standin_window.h"

#include <cstring>

#include "standin/render/play_script.h"

namespace qjx::standin::win32 {
namespace {

using qjx::win32::UniqueHandle;
using qjx::win32::UniqueMemoryDc;
using qjx::win32::UniqueBitmap;
using qjx::win32::UniqueWindow;

// One WNDCLASSEXW is filled once and changed step by step, so the order matters: the auxiliary
// class is registered before the grey brush is set and has no background, while the blocker
// inherits the plain procedure from the class before it.
bool RegisterClasses(HINSTANCE instance, WNDPROC gameProc, WNDPROC plainProc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = gameProc;
    wc.lpszClassName = kGameClass;
    // Registering twice (a second game in one test process) fails harmlessly with "class exists".
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = kAuxClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpszClassName = kBlockerClass;
    // The plain procedure has no paint code. The default handling fills the blocker with this
    // brush.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));  // stock: never freed
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    return true;
}

// The result is the error, so nullopt means success. The bytes go into `text` unchanged: only the
// path is converted to UTF-16. Sharing for writing lets the file be read while another program
// still has it open for writing.
std::optional<std::string> ReadFileUtf8(const std::string& path, std::string& text) {
    UniqueHandle file(CreateFileW(FromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();  // CreateFileW fails with INVALID_HANDLE_VALUE, not null: nothing to close
        return "cannot read " + path;
    }
    text.clear();
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    return std::nullopt;
}

}  // namespace

// Converts in two calls: the first has no output buffer and only returns the size, the second
// fills a string of that size. As the length is passed explicitly, no terminating zero is counted:
// L"桌" gives n = 3 and a three-byte string. Empty input returns early because the API treats a
// length of 0 as an error; a failed conversion gives an empty string.
std::string ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// The same two-step conversion the other way: the three UTF-8 bytes of "桌" give n = 1, one UTF-16
// unit. A character outside the basic plane gives two.
std::wstring FromUtf8(std::string_view text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

// Has to run before the process creates its first window, since Windows fixes the awareness from
// then on. If the newer call is absent or refuses, the older system-wide awareness is set instead.
void EnableDpiAwareness() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    // Not there before Windows 10 1703: looked up instead of linked so the program starts on Windows 7.
    const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
    if (proc) {
        const auto set = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(proc));
        if (set(reinterpret_cast<HANDLE>(-4))) return;  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    }
    SetProcessDPIAware();
}

// Joins all files into one text and parses it once, so an unreadable file returns its error before
// `options` is changed. The path list is also read to its end before the parser gets `options` to
// modify. With `runtime` the text goes through the same parser as a scene line sent to the window,
// otherwise through the one for launch arguments.
std::optional<std::string> LoadSceneFiles(LaunchOptions& options, bool runtime) {
    std::string all;
    for (const std::string& path : options.sceneFiles) {
        std::string text;
        if (auto error = ReadFileUtf8(path, text)) return error;
        all += text;
        // Keeps the end of one file apart from the start of the next when the first has no final
        // line break.
        all += '\n';
    }
    if (runtime) return ApplySceneLine(all, options);
    return ApplyTokens(SplitTokens(all), options, true);
}

// Returns null on failure, and the half-built object then destroys whatever windows it already
// has. The blocker branch returns before anything is rendered, so a blocker has no picture,
// auxiliary window or play timer.
std::unique_ptr<StandinGame> StandinGame::Create(HINSTANCE instance, const LaunchOptions& options, bool quitOnClose) {
    if (!RegisterClasses(instance, &GameProc, &PlainProc)) return nullptr;
    // Held by pointer because the windows store this address as their creation parameter; the
    // object must not move while they exist.
    std::unique_ptr<StandinGame> game(new StandinGame(options));
    game->quitOnClose_ = quitOnClose;

    if (options.blocker) {
        const Rect& r = *options.blocker;
        // Topmost, so that it stays over the game whatever is clicked; never activated, so it takes no focus.
        game->window_.reset(CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kBlockerClass,
                                            kBlockerTitle, WS_POPUP, r.left, r.top, r.Width(), r.Height(), nullptr,
                                            nullptr, instance, game.get()));
        if (!game->window_) return nullptr;
        ShowWindow(game->window_.get(), SW_SHOWNOACTIVATE);
        UpdateWindow(game->window_.get());
        return game;
    }

    // Must come before the window is created: rendering sets width_ and height_, which give the
    // window its size, and the first paint needs the finished bitmap.
    if (!game->Render()) return nullptr;
    const Point at = options.at.value_or(kDefaultPosition);
    game->window_.reset(CreateWindowExW(0, kGameClass, kGameTitle, WS_POPUP, at.x, at.y, game->width_,
                                        game->height_, nullptr, nullptr, instance, game.get()));
    if (!game->window_) return nullptr;
    if (options.aux) {
        // Created after the game window, so it lies above it in z-order and the platform enumerates it
        // first; never shown.
        game->aux_.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kAuxClass, kAuxTitle, WS_POPUP, kAuxRect.left,
                                         kAuxRect.top, kAuxRect.Width(), kAuxRect.Height(), nullptr, nullptr,
                                         instance, game.get()));
        if (!game->aux_) return nullptr;
    }
    ShowWindow(game->window_.get(), options.minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
    UpdateWindow(game->window_.get());
    if (options.playSeed) {
        // The start time is set before the first tick so that play begins at step 0. The direct
        // call shows and logs that step at once instead of a timer period later.
        game->playStart_ = GetTickCount64();
        game->PlayTick();
        SetTimer(game->window_.get(), kPlayTimer, kPlayTimerMs, nullptr);
    }
    return game;
}

namespace {
// Opens the file with append access only, so the write lands at its end, and creates it if needed.
// Closing it after each line lets another process read the log during play. A file that cannot be
// opened is skipped, and play goes on without the entry.
void AppendLine(const std::string& path, const std::string& line) {
    UniqueHandle file(CreateFileW(FromUtf8(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();  // CreateFileW fails with INVALID_HANDLE_VALUE, not null: nothing to close
        return;
    }
    DWORD written = 0;
    WriteFile(file.get(), line.data(), DWORD(line.size()), &written, nullptr);
}
}  // namespace

// Derives the step from elapsed time instead of counting ticks, so late timer messages do not slow
// the script. With playStepMs = 500, 1250 ms after the start is step 2. playStepMs is a divisor
// and must not be zero. Steps shorter than the timer period can be skipped: at 40 ms, ticks at 100
// and 200 ms show steps 2 and 5.
void StandinGame::PlayTick() {
    if (!options_.playSeed || !window_) return;
    const int step = int((GetTickCount64() - playStart_) / ULONGLONG(options_.playStepMs));
    Scene scene = PlayScene(options_.scene.kind, *options_.playSeed, step);
    POINT cursor{};
    RECT rc{};
    if (GetCursorPos(&cursor) && GetWindowRect(window_.get(), &rc)) scene.cueTarget = Point{cursor.x - rc.left, cursor.y - rc.top};
    // Logs once per step, although several ticks can fall into it. playStep_ starts at -1, so step
    // 0 counts as new. The cursor's target is removed first, which keeps mouse movement out of the
    // log.
    if (step != playStep_ && !options_.playLog.empty()) {
        Scene logged = scene;
        logged.cueTarget.reset();
        AppendLine(options_.playLog, "step " + std::to_string(step) + " " + FormatScene(logged) + "\n");
    }
    playStep_ = step;
    // Without a new step or a moved cursor target there is nothing to draw.
    if (scene == options_.scene) return;
    const Scene previous = options_.scene;
    options_.scene = std::move(scene);
    // On failure the old scene is restored to match the bitmap still shown. The next tick then
    // sees a difference again and retries, without logging the step twice.
    if (!Render()) {
        options_.scene = previous;
        return;
    }
    InvalidateRect(window_.get(), nullptr, FALSE);
}

StandinGame::~StandinGame() {
    // Both windows are destroyed here in the body, while the members their procedures use during
    // destruction still exist.
    quitOnClose_ = false;  // a game torn down by its owner does not end the owner's loop
    aux_.reset();
    window_.reset();
}

// Builds the new bitmap completely before touching the old one, so a false return leaves the
// previous picture and size in place. The caller must invalidate the window, and resize it if the
// size may have changed.
bool StandinGame::Render() {
    const Image image = RenderStretched(options_.scene, options_.scalePercent);
    if (!dc_) dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_) return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;  // negative: rows top to bottom, like Image
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return false;
    auto* out = static_cast<std::uint32_t*>(bits);
    // One running index is enough for both images: 32-bit DIB rows have no padding.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const Colour c = image.pixels[i];  // 0x00BBGGRR; a 32-bit DIB holds 0x00RRGGBB
        // Swaps red and blue and keeps green: 0x00112233 becomes 0x00332211.
        out[i] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
    // Completes pending GDI work, as needed when a DIB section's memory is accessed directly.
    GdiFlush();
    // The old bitmap must leave the DC before it is replaced, because GDI does not delete a bitmap
    // that is still selected.
    selection_.reset();
    bitmap_ = std::move(bitmap);
    selection_.emplace(dc_.get(), bitmap_.get());
    width_ = image.width;
    height_ = image.height;
    return true;
}

// Fits the window to the size of the last rendering, so it has to follow a successful Render.
// Without a requested position the current one is kept. UpdateWindow paints before returning, so a
// sender waiting for the answer finds the new picture drawn.
void StandinGame::Place() {
    if (!window_) return;
    RECT rc{};
    GetWindowRect(window_.get(), &rc);
    const Point at = options_.at.value_or(Point{rc.left, rc.top});
    SetWindowPos(window_.get(), nullptr, at.x, at.y, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_.get(), nullptr, FALSE);
    UpdateWindow(window_.get());
}

// Works on a copy, so a line that does not parse leaves the options untouched.
std::optional<std::string> StandinGame::ApplyLine(std::string_view line) {
    if (options_.blocker) return std::string("a blocker shows no scene");
    LaunchOptions next = options_;
    next.at.reset();  // the window stays where it is unless the line moves it
    if (auto error = ApplySceneLine(line, next)) return error;
    const LaunchOptions previous = options_;
    // A scene line sent during play ends it: the line's scene stays as it is.
    next.playSeed.reset();
    options_ = std::move(next);
    if (!Render()) {
        options_ = previous;
        return std::string("cannot draw the scene");
    }
    // The timer stops only after the new scene was drawn. If drawing fails, the restored options
    // still hold the play seed and play continues.
    if (previous.playSeed) KillTimer(window_.get(), kPlayTimer);
    Place();
    return std::nullopt;
}

// Reads the paths kept in the options again, on a copy, so a missing or wrong file changes
// nothing.
std::optional<std::string> StandinGame::ReloadSceneFiles() {
    if (options_.blocker) return std::string("a blocker shows no scene");
    LaunchOptions next = options_;
    next.at.reset();
    if (auto error = LoadSceneFiles(next, true)) return error;
    options_ = std::move(next);
    if (!Render()) return std::string("cannot draw the scene");
    Place();
    return std::nullopt;
}

// Handles the game window's messages. The stored pointer is null before WM_NCCREATE and after
// WM_NCDESTROY, hence the checks on `game`. Exceptions are caught in the handlers because one
// leaving this noexcept function would end the process.
LRESULT CALLBACK StandinGame::GameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* game = reinterpret_cast<StandinGame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel; erasing first would flash
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even without a picture: they mark the area as painted, and
        // otherwise Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(hwnd, &ps);
        if (game && game->dc_)
            BitBlt(dc, 0, 0, game->width_, game->height_, game->dc_.get(), 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;  // a click on the table must not take the focus from anything
    case WM_TIMER:
        if (game && wp == kPlayTimer) {
            try {
                game->PlayTick();
            } catch (...) {
            }
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGING: {
        // Wine without a shell lines minimised windows up at the screen's bottom-left; Windows parks them
        // at (-32000, -32000), and the tracker tells a minimised game by that.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
        if (IsIconic(hwnd) && !(pos->flags & SWP_NOMOVE)) pos->x = pos->y = -32000;
        break;
    }
    case WM_COPYDATA: {
        const auto* cd = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (!game || !cd || cd->dwData != kSceneLineTag) return FALSE;
        try {
            // Copies the data by its length, as the sender passes no terminating zero and the
            // buffer is valid only during this message.
            const std::string line(static_cast<const char*>(cd->lpData), cd->cbData);
            // ApplyLine returns an error text or nothing, so a filled result means the line was
            // refused.
            return game->ApplyLine(line) ? FALSE : TRUE;
        } catch (...) {
            return FALSE;
        }
    }
    case kReloadSceneMessage:
        if (!game) return 0;
        try {
            return game->ReloadSceneFiles() ? 0 : 1;
        } catch (...) {
            return 0;
        }
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCDESTROY:
        // This is the window's last message; clearing the pointer keeps later code from reaching
        // the object through it.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (game && game->window_.get() == hwnd) {
            game->window_.release();  // already going: the owner must not destroy it again
            if (game->quitOnClose_) PostQuitMessage(0);
        }
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Serves both the blocker and the auxiliary window. The blocker is held in window_, so closing it
// can end the message loop; closing the auxiliary window only gives up its handle.
LRESULT CALLBACK StandinGame::PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* game = reinterpret_cast<StandinGame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        if (game && game->window_.get() == hwnd) {
            game->window_.release();
            if (game->quitOnClose_) PostQuitMessage(0);
        } else if (game && game->aux_.get() == hwnd) {
            game->aux_.release();
        }
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

namespace {

struct CloseSearch {
    int posted = 0;
};

// Matches by class name, so one run closes every game and blocker it finds. Auxiliary windows are
// left out, as they go with the object that owns them. Returning TRUE continues the enumeration.
BOOL CALLBACK PostCloseToStandins(HWND hwnd, LPARAM lp) noexcept {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (std::wcscmp(cls, kGameClass) == 0 || std::wcscmp(cls, kBlockerClass) == 0) {
        // Posted, not sent: a window that does not respond cannot hold up the caller.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        ++reinterpret_cast<CloseSearch*>(lp)->posted;
    }
    return TRUE;
}

// Joins the tokens with spaces, so { "a", "b" } is sent as "a b", and waits up to five seconds for
// the answer. Returns 0 if accepted, 1 if refused, 3 if no game window exists and 4 if the message
// failed or timed out. A blocker is not found here, since it has another class.
int SendLine(const std::vector<std::string>& tokens) {
    std::string line;
    for (const std::string& t : tokens) line += (line.empty() ? "" : " ") + t;
    HWND target = FindWindowW(kGameClass, nullptr);
    if (!target) return 3;
    COPYDATASTRUCT cd{kSceneLineTag, DWORD(line.size()), line.data()};
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd), SMTO_ABORTIFHUNG, 5000, &answer))
        return 4;
    return answer == TRUE ? 0 : 1;
}

}  // namespace

// Exit codes match those of SendLine, with 2 for bad arguments or scene files and 1 also for
// windows that could not be created. Send, reload and close return before any scene file is read
// by this process.
int RunStandin(HINSTANCE instance, const std::vector<std::wstring>& args) {
    std::vector<std::string> tokens;
    for (const std::wstring& a : args) tokens.push_back(ToUtf8(a));
    LaunchOptions options;
    if (auto error = ApplyTokens(tokens, options)) {
        OutputDebugStringW(FromUtf8("standin: " + *error + "\n").c_str());
        return 2;
    }
    if (options.send) return SendLine(options.sendTokens);
    if (options.reload) {
        HWND target = FindWindowW(kGameClass, nullptr);
        DWORD_PTR answer = 0;
        if (!target) return 3;
        if (!SendMessageTimeoutW(target, kReloadSceneMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return 4;
        return answer == 1 ? 0 : 1;
    }
    if (options.close) {
        CloseSearch search;
        EnumWindows(&PostCloseToStandins, reinterpret_cast<LPARAM>(&search));
        // Success means that at least one window was asked to close, not that it is already gone.
        return search.posted > 0 ? 0 : 3;
    }
    if (auto error = LoadSceneFiles(options, false)) {
        OutputDebugStringW(FromUtf8("standin: " + *error + "\n").c_str());
        return 2;
    }

    EnableDpiAwareness();
    auto game = StandinGame::Create(instance, options, true);
    if (!game) return 1;
    MSG msg;
    // GetMessageW returns 0 for the quit message posted when the main window goes, and -1 on an
    // error; comparing with > 0 ends the loop in both cases.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace qjx::standin::win32
