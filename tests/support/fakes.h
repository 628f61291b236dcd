#pragma once
// In-memory stand-ins for the platform interfaces: a desktop of windows and screen pixels, a cursor,
// an overlay that records what is drawn, live options and a shell that records what it was asked.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ports.h"
#include "core/aim_state.h"

namespace qjx::fake {

struct Window {
    WindowHandle handle = 0;
    std::uint32_t pid = 0;
    std::wstring title;
    Rect rect;
    bool rectReadable = true;
    bool minimised = false;  // what IsIconic would say, wherever the window is parked
};

// The screen is an image whose top-left pixel sits at `origin` (negative for monitors left of or above
// the primary one). Windows are listed in the platform's enumeration order.
class Desktop : public qjx::Desktop, public qjx::ScreenCapture {
public:
    std::vector<Window> windows;
    Image screen{1280, 1024, 0x000000};
    Point origin{0, 0};
    int pixelReads = 0;

    Window& Add(std::uint32_t pid, std::wstring title, Rect rect) {
        windows.push_back({nextHandle_++, pid, std::move(title), rect, true, false});
        return windows.back();
    }
    Window* Find(WindowHandle h) {
        auto it = std::find_if(windows.begin(), windows.end(), [h](const Window& w) { return w.handle == h; });
        return it == windows.end() ? nullptr : &*it;
    }
    void SetPixel(int x, int y, Colour c) {
        if (screen.Contains(x - origin.x, y - origin.y)) screen.At(x - origin.x, y - origin.y) = c;
    }
    // Draws `picture` onto the screen with its top-left corner at screen (x, y).
    void Blit(const Image& picture, int x, int y) {
        for (int py = 0; py < picture.height; ++py)
            for (int px = 0; px < picture.width; ++px) SetPixel(x + px, y + py, picture.At(px, py));
    }

    WindowHandle FindTopLevelWindow(std::wstring_view title) override {
        for (const auto& w : windows)
            if (w.title == title) return w.handle;
        return 0;
    }
    std::uint32_t WindowProcessId(WindowHandle h) override {
        const Window* w = Find(h);
        return w ? w->pid : 0;
    }
    void EnumTopLevelWindows(const std::function<void(WindowHandle)>& visit) override {
        std::vector<WindowHandle> handles;
        for (const auto& w : windows) handles.push_back(w.handle);
        for (WindowHandle h : handles) visit(h);
    }
    bool WindowRect(WindowHandle h, Rect& rect) override {
        const Window* w = Find(h);
        if (!w || !w->rectReadable) return false;
        rect = w->rect;
        return true;
    }
    Colour ScreenPixel(int x, int y) override {
        ++pixelReads;
        const int sx = x - origin.x, sy = y - origin.y;
        return screen.Contains(sx, sy) ? screen.At(sx, sy) : kInvalidColour;
    }
    bool WindowMinimised(WindowHandle h) override {
        const Window* w = Find(h);
        return w && w->minimised;
    }
    // What opening each process for query finds; a process not listed opens with QJX's own level.
    std::map<std::uint32_t, ProcessReach> reach;
    std::optional<std::uint32_t> ownIntegrity = 0x2000;  // medium
    int reachQueries = 0;
    ProcessReach ReachOfProcess(std::uint32_t pid) override {
        ++reachQueries;
        auto it = reach.find(pid);
        if (it != reach.end()) return it->second;
        return ProcessReach{true, true, ownIntegrity};
    }
    std::optional<std::uint32_t> OwnIntegrity() override { return ownIntegrity; }

    bool Capture(const Rect& r, Image& into) override {
        ++captures;
        capturedPixels += std::int64_t(r.Width()) * r.Height();
        into = Image(r.Width(), r.Height(), 0);
        for (int y = 0; y < into.height; ++y)
            for (int x = 0; x < into.width; ++x) {
                const int sx = r.left + x - origin.x, sy = r.top + y - origin.y;
                if (screen.Contains(sx, sy)) into.At(x, y) = screen.At(sx, sy);
            }
        return true;
    }
    int captures = 0;
    std::int64_t capturedPixels = 0;

private:
    WindowHandle nextHandle_ = 0x100;
};

class Pump : public qjx::MessagePump {
public:
    int yields = 0;
    std::function<void()> onYield;  // runs inside a yield, as a timer or hook handler would
    void Yield() override {
        ++yields;
        if (onYield) onYield();
    }
};

class Cursor : public qjx::Cursor {
public:
    Point position;
    std::vector<Point> moves;
    int reads = 0;
    Point Position() override {
        ++reads;
        return position;
    }
    void MoveTo(int x, int y) override {
        position = {x, y};
        moves.push_back(position);
    }
};

struct Drawing {
    enum Kind { kLine, kCircle, kText } kind;
    float a, b, c, d;  // line: x1 y1 x2 y2; circle: x y radius (d unused); text: x y (c, d unused)
    Colour colour;
    std::wstring text = {};
    friend bool operator==(const Drawing&, const Drawing&) = default;
};

class Overlay : public qjx::Overlay {
public:
    std::vector<Drawing> drawings;  // since the last Clear
    int clears = 0;
    int shows = 0;
    bool placed = false;
    Rect placement;  // left, top, right, bottom
    void Clear() override {
        ++clears;
        drawings.clear();
    }
    void Line(float x1, float y1, float x2, float y2, Colour c) override {
        drawings.push_back({Drawing::kLine, x1, y1, x2, y2, c});
    }
    void Circle(float x, float y, float r, Colour c) override {
        drawings.push_back({Drawing::kCircle, x, y, r, 0.0f, c});
    }
    void Text(float x, float y, const std::wstring& text, Colour c) override {
        drawings.push_back({Drawing::kText, x, y, 0.0f, 0.0f, c, text});
    }
    void Show() override { ++shows; }
    void Place(int left, int top, int width, int height) override {
        placed = true;
        placement = {left, top, left + width, top + height};
    }
    std::vector<OverlayShape> preview;  // the preview layer as last set
    int previewSets = 0;
    void SetPreview(const std::vector<OverlayShape>& shapes) override {
        ++previewSets;
        preview = shapes;
    }
};

class Options : public qjx::Options {
public:
    TriggerMode trigger = TriggerMode::Automatic;
    FineTuneMode fineTune = FineTuneMode::Pockets;
    bool drawGuides = true;
    bool placeCursor = true;
    bool wholeTable = false;
    bool shotPreview = false;
    bool keysOnlyInGame = false;
    bool ballOnRules = false;
    TriggerMode Trigger() const override { return trigger; }
    FineTuneMode FineTune() const override { return fineTune; }
    bool DrawGuides() const override { return drawGuides; }
    bool PlaceCursor() const override { return placeCursor; }
    bool WholeTable() const override { return wholeTable; }
    bool ShotPreview() const override { return shotPreview; }
    bool KeysOnlyInGame() const override { return keysOnlyInGame; }
    bool BallOnRules() const override { return ballOnRules; }
};

class Shell : public qjx::Shell {
public:
    std::wstring status = L"状态：";
    bool trackerEnabled = false;
    bool mainVisible = true;
    int warnings = 0;
    std::function<void()> duringWarning;  // runs while the modal box is "open"
    std::wstring notice, noticeTooltip;
    int noticeChanges = 0;
    void SetNotice(const std::wstring& text, const std::wstring& tooltip) override {
        notice = text;
        noticeTooltip = tooltip;
        ++noticeChanges;
    }
    std::wstring ballOn, ballOnTooltip;
    void SetBallOn(const std::wstring& text, const std::wstring& tooltip) override {
        ballOn = text;
        ballOnTooltip = tooltip;
    }
    void SetStatus(const std::wstring& t) override { status = t; }
    void SetTrackerEnabled(bool on) override { trackerEnabled = on; }
    void SetMainVisible(bool v) override { mainVisible = v; }
    void ShowGreenWarning() override {
        ++warnings;
        if (duringWarning) duringWarning();
    }
};

// A whole fake world with a fresh state record, ready to hand to the core.
struct World {
    AimState state;
    Desktop desktop;
    Pump pump;
    Cursor cursor;
    Overlay overlay;
    Options options;
    Shell shell;
    Surfaces surfaces;
    Platform platform{desktop, desktop, pump, cursor, overlay, options, shell, surfaces};

    World() { FillBallRadiusTable(state); }
};

}  // namespace qjx::fake
