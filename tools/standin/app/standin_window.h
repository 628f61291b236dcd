#pragma once
// The stand-in game's windows: a borderless window titled like the served game that shows the renderer's
// picture pixel for pixel (stretched by --scale like a scaled desktop stretches the game), an optional hidden auxiliary window of the same process, or instead a plain
// window that covers part of the screen.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/handles.h"
#include "standin/render/scene_args.h"

namespace qjx::standin::win32 {

inline constexpr wchar_t kGameTitle[] = L"QQGame-桌Q(2D桌球)角色版";
inline constexpr wchar_t kGameClass[] = L"QJXStandinGame";
inline constexpr wchar_t kAuxClass[] = L"QJXStandinAux";
inline constexpr wchar_t kAuxTitle[] = L"Stand-in helper";
inline constexpr wchar_t kBlockerClass[] = L"QJXStandinBlocker";
inline constexpr wchar_t kBlockerTitle[] = L"Stand-in blocker";
inline constexpr Colour kBlockerColour = 0x808080;  // GetStockObject(GRAY_BRUSH)
inline constexpr Point kDefaultPosition{40, 40};
inline constexpr Rect kAuxRect{5, 5, 325, 245};  // its description names neither 800 nor 1024

// Posted to the game window: read the scene files named on the command line again.
inline constexpr UINT kReloadSceneMessage = WM_APP + 1;
// COPYDATASTRUCT::dwData of a WM_COPYDATA whose data is a UTF-8 scene line; the window answers TRUE
// when it understood the line.
inline constexpr ULONG_PTR kSceneLineTag = 0x514A5853;
// The timer that moves the scripted game on and follows the cursor with the cue line.
inline constexpr UINT_PTR kPlayTimer = 1;
inline constexpr UINT kPlayTimerMs = 100;

// Positions must be physical pixels: tests compare them with screen captures.
void EnableDpiAwareness();

class StandinGame {
public:
    // Creates and shows the windows `options` ask for; nothing when a window cannot be created.
    // `quitOnClose` ends the thread's message loop when the main window goes (the program, not a test).
    static std::unique_ptr<StandinGame> Create(HINSTANCE instance, const LaunchOptions& options, bool quitOnClose);
    ~StandinGame();
    StandinGame(const StandinGame&) = delete;
    StandinGame& operator=(const StandinGame&) = delete;

    HWND Window() const { return window_.get(); }  // the game window, or the blocker
    HWND AuxWindow() const { return aux_.get(); }
    const Scene& CurrentScene() const { return options_.scene; }

    // What a WM_COPYDATA scene line does; an error text when the line is refused (the scene stays).
    std::optional<std::string> ApplyLine(std::string_view line);
    // What kReloadSceneMessage does.
    std::optional<std::string> ReloadSceneFiles();

private:
    explicit StandinGame(const LaunchOptions& options) : options_(options) {}
    static LRESULT CALLBACK GameProc(HWND, UINT, WPARAM, LPARAM) noexcept;
    static LRESULT CALLBACK PlainProc(HWND, UINT, WPARAM, LPARAM) noexcept;
    // In play: shows the script's scene of this moment with the cue line towards the cursor.
    void PlayTick();
    bool Render();
    void Place();

    LaunchOptions options_;
    bool quitOnClose_ = false;
    qjx::win32::UniqueMemoryDc dc_;
    qjx::win32::UniqueBitmap bitmap_;
    std::optional<qjx::win32::Selection> selection_;  // declared last: put back before the bitmap goes
    qjx::win32::UniqueWindow window_;
    qjx::win32::UniqueWindow aux_;
    int width_ = 0;
    int height_ = 0;
    ULONGLONG playStart_ = 0;
    int playStep_ = -1;  // the step last shown (and logged)
};

// Reads the scene files into `options`; an error text for a file that is missing or wrong.
std::optional<std::string> LoadSceneFiles(LaunchOptions& options, bool runtime);

// The program: parses `args` (without the program name), then runs the windows, or sends a scene line
// or a close request to the running stand-in. Returns the process exit code.
int RunStandin(HINSTANCE instance, const std::vector<std::wstring>& args);

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace qjx::standin::win32
