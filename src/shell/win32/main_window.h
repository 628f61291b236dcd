#pragma once
// The main window: a borderless skinned panel with the status line and three hot areas, and a settings
// page with the option controls. It is the core's Shell (status, tracker timer, visibility, warning)
// and its Options (the controls, read live).
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield

#include <functional>
#include <optional>
#include <string>

#include "platform/ports.h"
#include "platform/win32/handles.h"
#include "shell/settings.h"
#include "shell/win32/settings_store.h"

namespace qjx::win32 {

// Control ids; each child is reachable with GetDlgItem on its parent.
enum ControlId : int {
    kPicture2 = 100,
    kLabel1 = 101,
    kLabel2 = 102,
    kLabel3 = 103,
    kLabelTm13 = 113,
    kFrame1 = 200,
    kFrame2 = 201,
    kFrame3 = 202,
    kOption1First = 210,  // Option1(0..2) = 210..212
    kCheck2 = 220,
    kCheck3 = 221,
    kLabel8 = 222,
    kOption2First = 230,  // Option2(0..1) = 230..231
    kLabel4 = 232,
    kCommand1 = 240,
    kCommand2 = 241,
};

// Resource ids of the artwork; 0 leaves an element without it (the tests' program has no resources).
struct MainWindowArt {
    int icon = 0;
    int openerCursor = 0;
    int skin = 0;
};

inline constexpr int kMainWidth = 400;
inline constexpr int kMainHeight = 250;
inline constexpr int kPageOutLeft = -500;       // where a page switched away lies
inline constexpr int kSettingsStartLeft = 428;  // the settings page before it is first opened
// Diagnostics for the reliability tests, harmless to players: sent to the main window, it answers the live
// count of GDI objects the program holds (wParam 0) or of its windows and icons (wParam 1).
inline constexpr UINT kLiveObjectsMessage = WM_APP + 0x51;

inline constexpr UINT kTimer1Ms = 2000;
inline constexpr UINT kTzdMs = 500;

class MainWindow final : public qjx::Shell, public qjx::Options {
public:
    struct Events {
        std::function<void()> trackingTick;  // Timer1
        std::function<void()> trackerTick;   // Tzd
        std::function<void()> exit;          // the exit area and every other close
        std::function<long()> otherGdiObjects;  // live GDI objects held outside the main window (the overlay)
    };

    explicit MainWindow(const SettingsStore& store) : store_(store) {}
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The window load: creates the window hidden, 400 x 250, centred on the primary work area, with both
    // pages at the top edge and the settings page out of view to the right.
    bool Create(HINSTANCE instance, const MainWindowArt& art, Events events);
    HWND Handle() const { return form1_.get(); }
    HWND Control(ControlId id) const;

    // Restores the options from the store over what the controls show now.
    void RestoreOptions();
    OptionValues CurrentOptions() const;
    void ApplyOptions(const OptionValues& values);

    void ShowMainPage();      // main page at (0, 0), settings page out of view
    void ShowSettingsPage();  // the reverse
    void Save();              // Command1: persist, then back to the main page
    void StartTimer1() {
        if (timer1_) timer1_->Start(kTimer1Ms);
    }
    bool TrackerRunning() const { return tzd_ && tzd_->Running(); }

    // Shell
    void SetStatus(const std::wstring& text) override;
    void SetTrackerEnabled(bool enabled) override;
    void SetMainVisible(bool visible) override;
    void ShowGreenWarning() override;

    // Options
    bool Option1(int index) const override;
    bool Option2(int index) const override;
    int Check2() const override;
    int Check3() const override;

private:
    template <LRESULT (MainWindow::*Handler)(HWND, UINT, WPARAM, LPARAM)>
    static LRESULT CALLBACK Route(HWND, UINT, WPARAM, LPARAM) noexcept;
    LRESULT OnFormMessage(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnPanelMessage(HWND, UINT, WPARAM, LPARAM);
    void OnCommand(int id, int code);
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    void PaintPanel(HWND panel);
    void Drag();
    void SizeLabel1();
    HWND Child(HWND parent, int id, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
               int h);
    HWND Panel(HWND parent, int id, const wchar_t* text, int x, int y, int w, int h);
    void AddTooltip(HWND tool, const wchar_t* text);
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
    UniqueFont font_;
    UniqueBitmap skin_;
    UniqueIcon bigIcon_;
    UniqueIcon smallIcon_;
    long gdiMade_ = 0;
    long gdiFreed_ = 0;
    HCURSOR openerCursor_ = nullptr;  // shared resource cursor: the system owns it
    HBRUSH faceBrush_ = nullptr;      // system colour brush: never deleted
    // Destroyed in reverse order: timers and the tooltip go before the window they belong to.
    UniqueWindow form1_;
    UniqueWindow tooltip_;
    std::optional<Timer> timer1_;  // made once the window exists
    std::optional<Timer> tzd_;
    HWND picture2_ = nullptr, frame1_ = nullptr, frame2_ = nullptr, frame3_ = nullptr;
    HWND label1_ = nullptr, label2_ = nullptr, label3_ = nullptr, labelTm_ = nullptr;
    HWND option1_[3] = {}, option2_[2] = {}, check2_ = nullptr, check3_ = nullptr;
    HWND label8_ = nullptr, label4_ = nullptr, command1_ = nullptr, command2_ = nullptr;
};

}  // namespace qjx::win32
