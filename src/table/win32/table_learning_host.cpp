#include "table/win32/table_learning_host.h"

#include <algorithm>
#include <vector>

#include "platform/banded_capture.h"
#include "table/bmp.h"
#include "table/templates.h"
#include "platform/win32/desktop.h"
#include "table/win32/template_source.h"

namespace qjx::win32 {
namespace {

bool Overlaps(const RECT& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The names of the files in `folder` matching `pattern`.
std::vector<std::wstring> FilesIn(const std::wstring& folder, const wchar_t* pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);  // a find handle is closed with FindClose, not CloseHandle
    return names;
}

// True when Windows hides the window without its being hidden: a suspended store app, or one on another
// virtual desktop, is "cloaked" and still answers IsWindowVisible with true.
bool Cloaked(HWND window) {
    using GetAttribute = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    // Looked up instead of linked: dwmapi has no cloaking before Windows 8 and none under Wine.
    static const GetAttribute get = [] {
        HMODULE dwm = LoadLibraryW(L"dwmapi.dll");  // kept for the process's life
        const FARPROC proc = dwm ? GetProcAddress(dwm, "DwmGetWindowAttribute") : nullptr;
        return reinterpret_cast<GetAttribute>(reinterpret_cast<void (*)()>(proc));
    }();
    constexpr DWORD kDwmwaCloaked = 14;
    DWORD cloaked = 0;
    return get && SUCCEEDED(get(window, kDwmwaCloaked, &cloaked, sizeof cloaked)) && cloaked != 0;
}

// A click-through layered window (another program's overlay, like ours) draws over the game only what it
// chooses to; whatever it shows now and then is counted like anything else that comes and goes.
bool ClickThroughOverlay(HWND window) {
    const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
    return (ex & WS_EX_LAYERED) && (ex & WS_EX_TRANSPARENT);
}

}  // namespace

std::wstring LearnedTablesFolder() {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return L"";
    std::wstring folder(buffer, n);
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return folder + L"QJX\\";
}

void LoadLearnedTables(const std::wstring& folder, TableLearning& learning, Surfaces& surfaces) {
    for (int kind = 1; kind <= 4; ++kind)
        if (IsTemplateSize(kind, surfaces.templates[kind])) learning.UseBase(*NativeLearnKey(kind), surfaces.templates[kind]);
    if (folder.empty()) return;
    for (const std::wstring& name : FilesIn(folder, L"table*.bmp")) {
        const auto key = ParseLearnedTableFileName(name);
        if (!key) continue;
        // A learned picture is as large as a screen-sized bitmap can be, and never more.
        const auto bytes = ReadSmallFile(folder + name, kMaxTemplateFileBytes);
        if (!bytes) continue;
        auto picture = DecodeLearnedTable(*key, *bytes);
        if (!picture) continue;
        if (NativeLearnKey(key->kind) == key) surfaces.templates[key->kind] = *picture;
        learning.UseStored(*key, std::move(*picture));
    }
}

bool SaveLearnedTable(const std::wstring& folder, const LearnKey& key, const Image& picture) {
    if (folder.empty()) return false;
    // An existing folder is fine; any other failure shows when the file cannot be created in it.
    CreateDirectoryW(folder.c_str(), nullptr);
    return WriteFileReplacing(folder + LearnedTableFileName(key), EncodeBmp24(picture));
}

bool RemoveLearnedTable(const std::wstring& folder, const LearnKey& key) {
    if (folder.empty()) return false;
    const std::wstring path = folder + LearnedTableFileName(key);
    return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

int ForgetLearnedTables(const std::wstring& folder) {
    if (folder.empty()) return 0;
    int deleted = 0;
    bool failed = false;
    for (const std::wstring& name : FilesIn(folder, L"table*.bmp*")) {
        const bool part = name.size() > 5 && name.compare(name.size() - 5, 5, L".part") == 0;
        const auto key = ParseLearnedTableFileName(part ? name.substr(0, name.size() - 5) : name);
        if (!key) continue;
        if (!DeleteFileW((folder + name).c_str())) failed = true;
        else if (!part) ++deleted;
    }
    RemoveDirectoryW(folder.c_str());  // only when empty: anything else of ours stays
    return failed ? -1 : deleted;
}

bool CoveredAbove(DWORD gameProcess, const Rect& gameRect, const Rect& area, HWND ignore) {
    return !WindowsAbove(gameProcess, gameRect, area, ignore).empty();
}

std::vector<Rect> WindowsAbove(DWORD gameProcess, const Rect& gameRect, const Rect& area, HWND ignore) {
    std::vector<Rect> covers;
    // Top-level windows from the top of the z-order down to the game window itself.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        RECT rc{};
        if (process == gameProcess) {
            if (GetWindowRect(w, &rc) && rc.left == gameRect.left && rc.top == gameRect.top &&
                rc.right == gameRect.right && rc.bottom == gameRect.bottom)
                return covers;
            continue;  // the game's own windows come and go like anything it draws
        }
        if (w == ignore || !IsWindowVisible(w) || IsIconic(w) || ClickThroughOverlay(w) || Cloaked(w) ||
            !GetWindowRect(w, &rc))
            continue;
        if (Overlaps(rc, area))
            covers.push_back(Rect{std::max<int>(rc.left, area.left), std::max<int>(rc.top, area.top),
                                  std::min<int>(rc.right, area.right), std::min<int>(rc.bottom, area.bottom)});
    }
    return covers;
}

bool AddDrawnPixels(Overlay& overlay, const Rect& screenRect, std::vector<Rect>& covers) {
    std::vector<std::uint8_t> mask;
    if (!overlay.DrawnMask(screenRect, mask)) return false;
    const int width = screenRect.Width();
    for (int y = 0; y < screenRect.Height(); ++y) {
        const std::uint8_t* row = mask.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && row[x]) ++x;
            covers.push_back(Rect{screenRect.left + start, screenRect.top + y, screenRect.left + x, screenRect.top + y + 1});
        }
    }
    return true;
}

void TableLearningHost::Load(Surfaces& surfaces) {
    LoadLearnedTables(folder_, learning_, surfaces);
    for (const LearnKey& key : learning_.Keys())
        if (NativeLearnKey(key.kind) != key) scaled_.Refresh(key);
}

void TableLearningHost::AfterTrackingTick(const AimState& state, Platform& platform, ScreenCapture& capture,
                                          const Rect& screen, HWND overlay, OverlayPixels* drawings) {
    const auto plan = PlanSample(learning_, state, platform, screen);
    if (!plan) return;
    const Rect game{state.GameLeft, state.GameTop, state.GameLeft + state.GameWidth, state.GameTop + state.GameHeight};
    std::vector<Rect> covers = WindowsAbove(state.GameProcessId, game, plan->screenRect, overlay);
    // Where the copy may show what the overlay draws (the shot preview stays up while the table rests),
    // those pixels count as covered, like a window's; without a way to tell which they are, no count.
    // The copy is then taken beside the overlay, which stays on the screen.
    ScreenCapture* source = &capture;
    if (drawings && !drawings->LeftOutOfCopies() &&
        drawings->PresenceIn(plan->screenRect) == OverlayPixels::Presence::Shown) {
        if (!platform.plainScreen || !AddDrawnPixels(platform.overlay, plan->screenRect, covers)) return;
        source = platform.plainScreen;
    }
    // Nobody waits for a sample: it is copied in bands, which Wine copies far faster than one block.
    BandedCapture banded(*source);
    const LearnTickResult result = LearnPlanned(learning_, *plan, platform, banded, covers);
    if (!result.key) return;
    if (result.step.pictureChanged && NativeLearnKey(result.key->kind) != result.key) scaled_.Refresh(*result.key);
    if (result.step.save && result.step.learned) SaveLearnedTable(folder_, *result.key, *result.step.learned);
    if (result.step.removeStored) RemoveLearnedTable(folder_, *result.key);
}

void TableLearningHost::Forget(Surfaces& surfaces) {
    // The base pictures are no learning of ours: they stay, and the locator goes back to them.
    std::vector<std::pair<LearnKey, Image>> bases;
    for (const LearnKey& key : learning_.Keys())
        if (const Image* base = learning_.Base(key)) bases.emplace_back(key, *base);
    const std::vector<LearnKey> keys = learning_.Keys();
    learning_.Clear();
    for (auto& [key, base] : bases) learning_.UseBase(key, std::move(base));
    for (const LearnKey& key : keys) {
        if (NativeLearnKey(key.kind) != key) scaled_.Refresh(key);
        else if (const Image* base = learning_.Base(key)) surfaces.templates[key.kind] = *base;
    }
}

int RunForgetTables(bool runningForgot) {
    const int deleted = ForgetLearnedTables(LearnedTablesFolder());
    const bool ok = deleted >= 0;
    std::wstring text = !ok            ? L"有学到的球桌图片无法删除，请关闭瞄准器后再试一次。"
                        : deleted == 0 ? L"没有学到的球桌图片。"
                                       : L"已删除学到的球桌图片：" + std::to_wstring(deleted) +
                                             L" 个。\n瞄准器将在游戏中重新学习球桌。";
    if (ok && runningForgot) text += L"\n正在运行的瞄准器也已忘记学到的球桌。";
    MessageBoxW(nullptr, text.c_str(), L"QJX", MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONWARNING));
    return ok ? 0 : 1;
}

}  // namespace qjx::win32
