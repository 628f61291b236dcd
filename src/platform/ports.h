#pragma once
// The small interfaces through which the core sees the desktop. The Win32 layer implements them with
// real windows; tests implement them in memory. Every method is called on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace qjx {

using WindowHandle = std::uintptr_t;  // opaque; 0 is no window

// Top-level windows and screen pixels, as the game window locator needs them.
class Desktop {
public:
    virtual ~Desktop() = default;
    // The top-level window (any class) whose title is exactly `title`, or 0.
    virtual WindowHandle FindTopLevelWindow(std::wstring_view title) = 0;
    // The id of the process that created the window, or 0.
    virtual std::uint32_t WindowProcessId(WindowHandle window) = 0;
    // Every top-level window, visible or hidden, in the platform's order.
    virtual void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) = 0;
    // The window's outer rectangle in screen pixels; false (and `rect` untouched) when it cannot be read.
    virtual bool WindowRect(WindowHandle window, Rect& rect) = 0;
    // One screen pixel as 0x00BBGGRR; kInvalidColour outside the screen.
    virtual Colour ScreenPixel(int x, int y) = 0;
    // True when the system reports the window minimised (wherever it has parked it).
    virtual bool WindowMinimised(WindowHandle) { return false; }
    // How far QJX reaches into a process: whether it can be opened for query, whether its token can be
    // opened, and the token's integrity level where the system tells it (the RID of its mandatory label:
    // 0x2000 medium, 0x3000 high, ...).
    struct ProcessReach {
        bool opened = true;
        bool tokenOpened = true;
        std::optional<std::uint32_t> integrity;
    };
    virtual ProcessReach ReachOfProcess(std::uint32_t /*processId*/) { return {}; }
    // The integrity level of QJX's own process, when it can be read.
    virtual std::optional<std::uint32_t> OwnIntegrity() { return std::nullopt; }
};

// Copies screen pixels into `into`, resized to the rectangle. Pixels off the screen read as black (0), as a
// screen blit gives them. Returns false when nothing could be copied; `into` may then hold anything.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    virtual bool Capture(const Rect& screenRect, Image& into) = 0;
};

// What a screen copy must know of the overlay so that it never reads the overlay's own pixels, whether
// the system leaves layered windows out of copies or not. Screen rectangles are right/bottom exclusive.
class OverlayPixels {
public:
    enum class Presence {
        None,       // no pixel of the overlay is on the screen in the rectangle, nor can still be
        Lingering,  // none is shown there now, but some that were may not yet have left the screen
        Shown,      // the overlay shows drawn pixels there
    };
    virtual ~OverlayPixels() = default;
    // True once the system is known to leave the overlay out of every screen copy.
    virtual bool LeftOutOfCopies() const = 0;
    virtual Presence PresenceIn(const Rect& screenRect) = 0;
    // Whether `copy`, just taken of `screenRect`, holds a value that may be one of the overlay's pixels.
    virtual bool MayHoldOverlayPixels(const Rect& screenRect, const Image& copy) = 0;
    // Takes the overlay off the screen, and puts it back as it was.
    virtual void Withdraw() = 0;
    virtual void Restore() = 0;
    // Lets the screen catch up in `screenRect` (the windows beneath repaint what the overlay left): before
    // the first copy (attempt 0) and before each copy taken again. False once waiting longer is pointless;
    // a pixel that then still shows the overlay's colour is taken to be the screen's own.
    virtual bool AwaitScreen(const Rect& screenRect, int attempt) = 0;
    // A copy of `screenRect` showed none of the overlay's pixels: what had left the screen there is gone.
    virtual void ConfirmClean(const Rect& screenRect) = 0;
};

// Lets the window message loop run: timers, hook calls and hotkeys may be handled inside.
class MessagePump {
public:
    virtual ~MessagePump() = default;
    virtual void Yield() = 0;
};

// The mouse cursor, in screen pixels.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual Point Position() = 0;
    virtual void MoveTo(int x, int y) = 0;
};

// One drawing of the overlay: a line from (a, b) to (c, d); a circle round (a, b) of radius c; a text with its
// top-left corner at (a, b).
struct OverlayShape {
    enum class Kind { Line, Circle, Text } kind = Kind::Line;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    Colour colour = 0;
    std::wstring text;
    friend bool operator==(const OverlayShape&, const OverlayShape&) = default;
};

// The transparent overlay laid over the game window. Drawing coordinates are window-relative pixels.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual void Clear() = 0;
    virtual void Line(float x1, float y1, float x2, float y2, Colour colour) = 0;
    virtual void Circle(float x, float y, float radius, Colour colour) = 0;
    // A short text with its top-left corner at (x, y), drawn without smoothing: every pixel is either
    // `colour` or untouched, so the colour key stays exact around the glyphs.
    virtual void Text(float x, float y, const std::wstring& text, Colour colour) = 0;
    // Shows the overlay if hidden and raises it to the top, without moving it.
    virtual void Show() = 0;
    // Moves and sizes it without showing it or changing its stacking.
    virtual void Place(int left, int top, int width, int height) = 0;
    // The shot preview: a layer of its own, always drawn over the aim's shapes. Clear() and the aim's
    // drawings leave it as it is; each call replaces the whole layer (an empty list takes it away), and a
    // list equal to the one shown changes nothing.
    virtual void SetPreview(const std::vector<OverlayShape>& /*shapes*/) {}
    // Where the overlay may have pixels on the screen inside `screenRect` (right/bottom exclusive): one
    // byte per pixel, rows top to bottom, non-zero where a pixel drawn now or a moment ago may show. False
    // when it cannot tell; `mask` is then untouched. Copies read beside the overlay leave those pixels out.
    virtual bool DrawnMask(const Rect& /*screenRect*/, std::vector<std::uint8_t>& /*mask*/) { return false; }
};

// What starts an aim. The values are the stored setting's digits.
enum class TriggerMode : int {
    None = -1,  // no trigger button selected: nothing aims by itself
    Automatic = 0,   // the cursor resting on a ball
    RightButton = 1, // a right-button release on a ball
    HotkeyF2 = 2,    // F2
};

// What F5-F8 move. The values are the stored setting's digits.
enum class FineTuneMode : int {
    None = -1,     // no fine-tune button selected: the keys move nothing
    Pockets = 0,   // the six pocket positions, 5 pixels a press
    AimPoint = 1,  // the cursor offset from the contact point, 1 pixel a press
};

// The options of the settings page, read live: a change takes effect at its next use.
class Options {
public:
    virtual ~Options() = default;
    virtual TriggerMode Trigger() const = 0;
    virtual FineTuneMode FineTune() const = 0;
    virtual bool DrawGuides() const = 0;   // draw the aim on the overlay
    virtual bool PlaceCursor() const = 0;  // put the cursor on the chosen contact point
    // Choose the pocket from every ball on the table (the open pocket with the most room for error) and
    // show the cue ball's path, instead of the nearest pocket.
    virtual bool WholeTable() const = 0;
    // Show where the cue ball and the ball it meets would go if the shot were played towards the cursor.
    virtual bool ShotPreview() const { return false; }
    // Hold F2..F9 only while the game's window or QJX's own is in front.
    virtual bool KeysOnlyInGame() const { return false; }
    // Watch the table's shots and show the ball on by the game's rules on the main page.
    virtual bool BallOnRules() const { return false; }
};

// What the main window does for the core: status line, timers, visibility, the one warning box.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void SetStatus(const std::wstring& text) = 0;
    virtual void SetTrackerEnabled(bool enabled) = 0;  // the 500 ms tracker timer
    virtual void SetMainVisible(bool visible) = 0;
    // The notice line under the status line: `text` begins with "提示：" or is empty (line hidden);
    // `tooltip` says what to do.
    virtual void SetNotice(const std::wstring& /*text*/, const std::wstring& /*tooltip*/) {}
    // The ball-on line of the main page: `text` begins with "目标：" or is empty (line hidden); `tooltip`
    // says what the last shot seen potted.
    virtual void SetBallOn(const std::wstring& /*text*/, const std::wstring& /*tooltip*/) {}
    // Restores and shows the main window, makes it topmost, shows the non-green cloth warning and
    // waits for it to be closed, then makes the main window not topmost again.
    virtual void ShowGreenWarning() = 0;
};

// Pictures of the bare table as a stretched game window shows it, one per table kind and physical window
// size: the built-in templates cannot match a filtered stretch. They come from the table learner or from
// a picture saved with --capture-template at that size.
class ScaledTables {
public:
    virtual ~ScaledTables() = default;
    // The picture of `kind` (1..4) for a game window of `width` x `height` physical pixels, with its top-left
    // pixel at the window's; null while there is none. Cheap enough for every locate.
    virtual std::shared_ptr<const Image> Find(int kind, int width, int height) = 0;
    // How far the picture for that kind and size has been learned, 0..100.
    virtual int LearnedPercent(int /*kind*/, int /*width*/, int /*height*/) { return 0; }
};

// The pictures the locator compares: the capture surface and the four bare-table templates.
struct Surfaces {
    // The capture surface's logical size is GameWidth x GameHeight of the last recognised table. Only
    // the part of it a locate can read is copied from the screen; `captureOrigin` is where `capture`
    // lies inside it (window-relative pixels).
    int captureWidth = 0;
    int captureHeight = 0;
    Point captureOrigin;
    Image capture;
    Image templates[5];  // index = table kind 1..4; [0] unused
    ScaledTables* scaledTables = nullptr;  // the pictures of stretched windows; none when null
};

class Notices;
struct TableAim;
struct LivePreview;
struct BallOnRecord;

// Everything the core needs from outside, bundled so a handler takes one argument for it.
struct Platform {
    Desktop& desktop;
    ScreenCapture& screen;
    MessagePump& pump;
    Cursor& cursor;
    Overlay& overlay;
    const Options& options;
    Shell& shell;
    Surfaces& surfaces;
    // The notice line's reasons (core/notices.h); none where nothing is shown to a player.
    Notices* notices = nullptr;
    // What the whole-table choice keeps with an aim: the ball map and the advice (aim/table_aim.h); none
    // where the option cannot be used.
    TableAim* tableAim = nullptr;
    // The shot preview's map of the table at rest (aim/live_preview.h); none where there is no preview.
    LivePreview* preview = nullptr;
    // Plain screen copies, which may hold the overlay's own pixels (Overlay::DrawnMask tells which): for
    // watching the table beside the preview without taking the overlay off the screen. `screen` when null.
    ScreenCapture* plainScreen = nullptr;
    // What the ball-on line knows of the table's shots (aim/ball_on.h); none where it is not shown.
    BallOnRecord* ballOn = nullptr;
};

}  // namespace qjx
