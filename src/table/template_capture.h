#pragma once
// Saving the game's own picture of a bare table as a template: when to take it, which part of the screen,
// under which name, and what to tell the player. The screen, the clock and the file system stay outside.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ports.h"
#include "platform/types.h"
#include "core/aim_state.h"

namespace qjx {

inline constexpr wchar_t kCaptureTemplateArgument[] = L"--capture-template";
inline constexpr int kCaptureWaitSeconds = 60;
inline constexpr int kCaptureTickMilliseconds = 2000;
// A longer wait given by the environment is cut here: the mode must always come to an end.
inline constexpr int kCaptureWaitLimitSeconds = 3600;

// True when one of the command line's arguments is exactly --capture-template. Arguments are split at
// white space; double quotes group and are dropped, as the system's own splitting does for plain words.
bool HasCaptureTemplateArgument(std::wstring_view commandLine);
// The same for any `argument`.
bool HasArgument(std::wstring_view commandLine, std::wstring_view argument);

// The wait in seconds: `text` as a whole decimal number 0..kCaptureWaitLimitSeconds, or the default one
// minute when it is absent or anything else.
int CaptureWaitSeconds(const std::optional<std::wstring>& text);

enum class CaptureFailure {
    None,
    NoGameWindow,    // no window with the game's title when the wait ended
    NoTable,         // a game window, but no table recognised within the wait
    WindowTooSmall,  // the game window is smaller than the template of its table
    OffScreen,       // part of the template's rectangle lies outside the screen: it would read black
    ScreenUnread,    // the screen could not be copied
    WriteFailed,
};

// Runs the tracking tick at once and then every kCaptureTickMilliseconds until it recognises a table
// kind 1..4, for at most `waitSeconds`; `sleep` waits the given milliseconds between ticks. Returns None
// with TableKind 1..4 in `state`, or why not.
CaptureFailure WaitForTable(AimState& state, Platform& platform, int waitSeconds,
                            const std::function<void(int milliseconds)>& sleep);

struct TemplateCropPlan {
    CaptureFailure failure = CaptureFailure::None;
    int kind = 0;
    Rect screenRect;  // the game window's top rows of the template's size, in screen pixels
    int scalePercent = 100;  // above 100 the picture is of a stretched window, at its physical size
    int windowWidth = 0;     // the game window's physical size, which names a stretched window's picture
    int windowHeight = 0;
};

// What to copy after WaitForTable succeeded: the template-sized top of the game window at (GameLeft,
// GameTop); on a stretched window the top of the window at its physical size (ScaledTemplateSize).
// `screen` is the desktop's rectangle (all monitors).
TemplateCropPlan PlanTemplateCrop(const AimState& state, const Rect& screen);

// The template's path below the program's folder: L"templates\\table<k>.bmp".
std::wstring TemplateRelativePath(int kind);

// The path of the picture of a stretched window of `width` x `height` physical pixels:
// L"templates\\table<k>_<width>x<height>.bmp".
std::wstring ScaledTemplateRelativePath(int kind, int width, int height);

// The path a plan's picture is saved under: the kind's template, or the stretched window's picture.
std::wstring PlannedTemplatePath(const TemplateCropPlan& plan);

// The message box text: the file written (full path) or why nothing was. A picture of a stretched window
// (scalePercent above 100) is used by a running aimer at once, a template after a restart.
std::wstring CaptureMessage(CaptureFailure failure, int kind, const std::wstring& path, int waitSeconds,
                            int scalePercent = 100);

}  // namespace qjx
