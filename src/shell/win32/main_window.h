#pragma once
// The main window: a borderless skinned panel with the status line and three hot areas, and a settings
// page with the option controls. It is the core's Shell (status, tracker timer, visibility, warning)
// and its Options (the controls, read live).
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield
#include <commctrl.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ports.h"
#include "platform/win32/handles.h"
#include "shell/settings.h"
#include "shell/ui_scale.h"
#include "shell/win32/settings_store.h"

namespace qjx::win32 {

// Control ids; each child is reachable with GetDlgItem on its parent.
enum ControlId : int {
    kMainPage = 100,
    kStatusLine = 101,
    kMinimiseArea = 102,
    kExitArea = 103,
    kNoticeLine = 104,
    kVersionLine = 105,
    kBallOnLine = 106,
    kOpenerCaption = 107,  // "设置" on the settings opener
    kKeysReminder = 108,   // the keys along the bottom
    kSettingsOpener = 113,
    kSettingsPage = 200,
    kTriggerGroup = 201,
    kOtherGroup = 202,
    kTriggerButtonFirst = 210,  // 自动, 右键, 快捷键(F2) = 210..212
    kDrawGuidesCheck = 220,
    kPlaceCursorCheck = 221,
    kHideHint = 222,
    kWholeTableCheck = 223,
    kShotPreviewCheck = 224,
    kKeysInGameCheck = 225,
    kBallOnRulesCheck = 226,
    kFineTuneButtonFirst = 230,  // 微调方式1, 微调方式2 = 230..231
    kFineTuneHint = 232,
    kSaveButton = 240,
    kCloseButton = 241,
};

// Resource ids of the artwork; 0 leaves an element without it (the tests' program has no resources).
struct MainWindowArt {
    int icon = 0;
    int openerCursor = 0;
    int skin = 0;
    const wchar_t* version = nullptr;  // shown in the main page's bottom-right corner, "v1.1.0"
};

// The window's design at 96 DPI; on a denser screen every position, size and font is this times dpi / 96.
inline constexpr int kMainWidth = 400;
inline constexpr int kMainHeight = 250;
inline constexpr int kPageOutLeft = -500;       // where a page switched away lies
inline constexpr int kSettingsStartLeft = 428;  // the settings page before it is first opened
// The notice line: under the status line, two lines of text at most, hidden while empty.
inline constexpr RECT kNoticeBox{108, 86, 108 + 288, 86 + 30};
// The ball-on line: its left edge, under the logo's caption and above the key reminder, clear of the notice
// line; sized to its text, hidden while empty.
inline constexpr POINT kBallOnAt{108, 192};

// The monitor's DPI for a window (Windows 10 1607 and later), else the system's.
UINT WindowDpi(HWND window);
// Diagnostics for the reliability tests, harmless to players: sent to the main window, it answers the live
// count of GDI objects the program holds (wParam 0) or of its windows and icons (wParam 1), or how many
// tracking ticks (wParam 2) or tracker ticks (wParam 3) it has run: a loaded machine stretches the time
// between them, so a test that needs some ticks to have passed counts them.
inline constexpr UINT kLiveObjectsMessage = WM_APP + 0x51;
// The main window's class: a later start of QJX finds the running one by it.
inline constexpr wchar_t kMainWindowClass[] = L"QJX.Main";

inline constexpr UINT kTrackingIntervalMs = 2000;
inline constexpr UINT kTrackerIntervalMs = 500;

class MainWindow final : public qjx::Shell, public qjx::Options {
public:
    struct Events {
        std::function<void()> trackingTick;  // every 2 s
        std::function<void()> trackerTick;   // every 0.5 s while enabled
        std::function<void()> exit;          // the exit area and every other close
        std::function<long()> otherGdiObjects;  // live GDI objects held outside the main window (the overlay)
        // A later start of QJX asks something of this one (request, the asking process's id); true when done.
        std::function<bool(WPARAM, LPARAM)> anotherStart;
        std::function<void()> displayChanged;  // a display was added, removed, moved or resized
        std::function<void()> keysInGameClicked;  // "只在游戏中用热键" ticked or unticked by the player
        std::function<void()> ballOnClicked;      // the ball-on line clicked: mend the ball on
    };

    explicit MainWindow(const SettingsStore& store) : store_(store) {}
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The window load: creates the window hidden, 400 x 250 at 96 DPI (in proportion on a denser screen),
    // centred on the primary work area, with both pages at the top edge and the settings page out of view
    // to the right.
    bool Create(HINSTANCE instance, const MainWindowArt& art, Events events);
    HWND Handle() const { return window_.get(); }
    HWND Control(ControlId id) const;

    // Restores the options from the store over what the controls show now.
    void RestoreOptions();
    OptionValues CurrentOptions() const;
    void ApplyOptions(const OptionValues& values);

    void ShowMainPage();      // main page at (0, 0), settings page out of view
    void ShowSettingsPage();  // the reverse
    void Save();              // 保存: persist, then back to the main page
    void StartTrackingTimer() {
        if (trackingTimer_) trackingTimer_->Start(kTrackingIntervalMs);
    }
    bool TrackerRunning() const { return trackerTimer_ && trackerTimer_->Running(); }
    const UiScale& Scale() const { return scale_; }
    // Shown, restored if minimised, and put in front of the other windows.
    void BringToFront();

    // Shell
    void SetStatus(const std::wstring& text) override;
    void SetTrackerEnabled(bool enabled) override;
    void SetMainVisible(bool visible) override;
    void ShowGreenWarning() override;
    void SetNotice(const std::wstring& text, const std::wstring& tooltip) override;
    void SetBallOn(const std::wstring& text, const std::wstring& tooltip) override;

    // Options
    TriggerMode Trigger() const override;
    FineTuneMode FineTune() const override;
    bool DrawGuides() const override;
    bool PlaceCursor() const override;
    bool WholeTable() const override;
    bool ShotPreview() const override;
    bool KeysOnlyInGame() const override;
    bool BallOnRules() const override;

private:
    template <LRESULT (MainWindow::*Handler)(HWND, UINT, WPARAM, LPARAM)>
    static LRESULT CALLBACK Route(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT OnFormMessage(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnPanelMessage(HWND, UINT, WPARAM, LPARAM);
    void OnCommand(int id, int code);
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    LRESULT OnCtlColorButton(HDC dc, HWND control);
    LRESULT OnCustomDraw(NMCUSTOMDRAW& draw);
    void PaintPanel(HWND panel);
    void PaintSkin(HDC dc, const RECT& client);
    void PaintFrame(HWND panel, HDC dc, const RECT& client);
    void DrawButton(const NMCUSTOMDRAW& draw);
    HBRUSH BackgroundOf(HWND parent) const;
    // The window at another density: fonts, every control's place and size, the skin's copy.
    void ApplyScale(UiScale scale);
    void MakeFonts();
    void Layout();
    void Drag();
    void SizeStatusLine();
    void SizeToText(HWND label);
    HWND Child(HWND parent, int id, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
               int h, HFONT font = nullptr);
    HWND Panel(HWND parent, int id, const wchar_t* text, int x, int y, int w, int h);
    void PlacePage(HWND page, int designLeft);
    void AddTooltip(HWND tool, const wchar_t* text);
    void SetTooltip(HWND tool, const std::wstring& text);
    void RepaintUnder(HWND label, const RECT& before);
    // A line of the main page that shows while it has a text, with a tooltip of its own (`shownTooltip`
    // keeps the text the tooltip points at).
    void SetLine(HWND line, const std::wstring& text, const std::wstring& tooltip, std::wstring& shownTooltip,
                 bool sizedToText);
    void Fire(const std::function<void()>& f) {
        if (f) f();
    }
    LRESULT LiveObjects(WPARAM which) const;
    // Every GDI object the main window makes is counted here when made and when freed.
    template <typename Unique>
    void Made(const Unique& object) {
        if (object) ++gdiMade_;
    }
    template <typename Unique>
    void Free(Unique& object) {
        if (object) ++gdiFreed_;
        object.reset();
    }

    const SettingsStore& store_;
    HINSTANCE instance_ = nullptr;
    Events events_;
    UINT anotherStartMessage_ = 0;
    UniqueFont font_;
    UniqueFont hintFont_;
    UniqueBitmap skin_;
    UniqueBitmap scaledSkin_;  // the skin at the window's scale, made when first painted there
    UniqueBrush pageBrush_;    // the settings page and its group frames, dark like the skin
    UniqueBrush groupBrush_;
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    long gdiMade_ = 0;
    long gdiFreed_ = 0;
    long trackingTicks_ = 0;
    long trackerTicks_ = 0;
    HCURSOR openerCursor_ = nullptr;  // shared resource cursor: the system owns it
    UiScale scale_;
    // Destroyed in reverse order: timers and the tooltip go before the window they belong to.
    UniqueWindow window_;
    UniqueWindow tooltip_;
    std::optional<Timer> trackingTimer_;  // made once the window exists
    std::optional<Timer> trackerTimer_;
    std::map<int, HWND> controls_;  // every control of the layout by its id
    int mainPageLeft_ = 0, settingsPageLeft_ = kSettingsStartLeft;  // 96-DPI design, as the pages move
    HWND mainPage_ = nullptr, settingsPage_ = nullptr, triggerGroup_ = nullptr, otherGroup_ = nullptr;
    HWND noticeLine_ = nullptr;
    HWND versionLine_ = nullptr;
    HWND openerCaption_ = nullptr;
    HWND keysReminder_ = nullptr;
    std::wstring noticeTooltip_;  // the tooltip keeps a pointer to its text only while it is added
    HWND ballOnLine_ = nullptr;
    std::wstring ballOnTooltip_;
    HWND statusLine_ = nullptr, minimiseArea_ = nullptr, exitArea_ = nullptr, settingsOpener_ = nullptr;
    HWND triggerButtons_[3] = {}, fineTuneButtons_[2] = {}, drawGuidesCheck_ = nullptr, placeCursorCheck_ = nullptr;
    HWND wholeTableCheck_ = nullptr, shotPreviewCheck_ = nullptr, keysInGameCheck_ = nullptr;
    HWND ballOnRulesCheck_ = nullptr;
    HWND hideHint_ = nullptr, fineTuneHint_ = nullptr, saveButton_ = nullptr, closeButton_ = nullptr;
};

}  // namespace qjx::win32
