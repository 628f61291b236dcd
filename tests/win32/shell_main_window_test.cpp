// The main window as the player and other programs see it: geometry, controls, pages, status line,
// timers, the ways to leave, and the options it saves and restores.
#include <windows.h>
#undef Yield
#include <commctrl.h>
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "shell/win32/main_window.h"
#include "shell/win32/settings_store.h"

namespace qjx::win32 {
namespace {

using qjx::test::Pump;
using qjx::test::WaitFor;

// Asks the control itself by message. The buffer holds 255 characters and the ending zero; a
// longer text would be cut there, and a window without text gives an empty string.
std::wstring Text(HWND w) {
    wchar_t buffer[256] = {};
    SendMessageW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

RECT InParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    // A null source window means screen coordinates. The RECT is passed as two points, its
    // top-left and bottom-right corners, and both are moved into the parent's client area.
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The process id keeps test programs running side by side apart, and the tick count separates one
// run from the next. A second call may give another name, so each fixture calls it once and keeps
// the result.
std::wstring ScratchKey() {
    return L"Software\\QJX-tests\\main-window-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount());
}

bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    // Opening does not create a missing key, so asking leaves the registry as it was. An error of
    // any kind counts as absent.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::wstring ReadValue(const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[64] = {};
    // One character is held back from the 128 bytes, so 126 are offered and the zeroed buffer
    // still ends in a zero.
    DWORD bytes = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    // Any type is accepted here, so that a value stored as a number is reported as "<not a
    // string>" and not confused with a missing one.
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY, &type, buffer, &bytes) != ERROR_SUCCESS)
        return L"<absent>";
    return type == REG_SZ ? std::wstring(buffer) : L"<not a string>";
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        // A fatal failure here makes the test framework skip the test body, so the tests can use
        // window_ without checking it.
        ASSERT_TRUE(Make(window_));
    }
    // Removes whatever a test saved. When nothing was saved there is no key, and the result of the
    // call is ignored.
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

    bool Make(MainWindow& w) {
        MainWindow::Events events;
        events.trackingTick = [this] { ++trackingTicks_; };
        events.trackerTick = [this] { ++trackerTicks_; };
        events.exit = [this] { ++exits_; };
        events.keysInGameClicked = [this] { ++keysInGameClicks_; };
        events.ballOnClicked = [this] { ++ballOnClicks_; };
        return w.Create(GetModuleHandleW(nullptr), MainWindowArt{}, std::move(events));
    }
    void Click(ControlId id) {
        HWND c = window_.Control(id);
        SendMessageW(GetParent(c), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(c));
    }
    // A box of the settings page that starts unticked: ticked, it is read live and no other box is; "保存"
    // stores `value` = "1" beside the other boxes' "0"; a restart restores it once the store is read; and
    // unticked, "保存" stores "0".
    void ExpectBoxOfItsOwnSaved(HWND box, const wchar_t* value, bool (MainWindow::*ticked)() const) {
        const struct {
            const wchar_t* value;
            bool (MainWindow::*ticked)() const;
        } boxes[] = {{L"xdfs", &MainWindow::WholeTable},
                     {L"ycfs", &MainWindow::ShotPreview},
                     {L"rjfs", &MainWindow::KeysOnlyInGame},
                     {L"gzfs", &MainWindow::BallOnRules}};
        EXPECT_FALSE((window_.*ticked)());
        SendMessageW(box, BM_CLICK, 0, 0);
        EXPECT_TRUE((window_.*ticked)()) << "read live";
        for (const auto& other : boxes)
            if (other.ticked != ticked) {
                EXPECT_FALSE((window_.*other.ticked)()) << "a box of its own";
            }
        Click(kSettingsOpener);
        Click(kSaveButton);
        for (const auto& other : boxes) EXPECT_EQ(ReadValue(key_, other.value), other.ticked == ticked ? L"1" : L"0");
        EXPECT_EQ(ReadValue(key_, L"Check"), L"11110");

        MainWindow restarted{store_};
        ASSERT_TRUE(Make(restarted));
        EXPECT_FALSE((restarted.*ticked)()) << "off until the store is read";
        restarted.RestoreOptions();
        EXPECT_TRUE((restarted.*ticked)());
        for (const auto& other : boxes)
            if (other.ticked != ticked) {
                EXPECT_FALSE((restarted.*other.ticked)()) << other.value;
            }

        SendMessageW(box, BM_CLICK, 0, 0);
        EXPECT_FALSE((window_.*ticked)());
        Click(kSettingsOpener);
        Click(kSaveButton);
        EXPECT_EQ(ReadValue(key_, value), L"0");
    }
    POINT PageAt(ControlId page) {
        RECT r = InParent(window_.Control(page));
        return {r.left, r.top};
    }

    std::wstring key_ = ScratchKey();
    SettingsStore store_{key_};
    MainWindow window_{store_};
    int trackingTicks_ = 0, trackerTicks_ = 0, exits_ = 0, keysInGameClicks_ = 0, ballOnClicks_ = 0;
};

TEST_F(MainWindowTest, IsABorderlessCentredWindowCalledQJX) {
    HWND w = window_.Handle();
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 250);
    RECT client{};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 400) << "no border takes any of the window";
    EXPECT_EQ(client.bottom, 250);
    EXPECT_EQ(Text(w), L"QJX");

    const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME), 0);
    EXPECT_TRUE(style & WS_MINIMIZEBOX) << "the task bar must be able to minimise it";
    EXPECT_TRUE(style & WS_SYSMENU) << "the task bar must be able to close it";

    RECT work{};
    // The work area is the screen without the task bar. The window is centred in that: with a work
    // area 1024 wide starting at 0, its left edge is (1024 - 400) / 2 = 312.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(r.left, work.left + (work.right - work.left - 400) / 2);
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 250) / 2);
}

struct ControlCase {
    // The box is measured from the parent's client area, not from the main window: the first
    // trigger button, at 15,20 in a group at 36,60, lies at 51,80 of the page.
    ControlId id;
    ControlId parent;  // 0: the main window itself
    RECT box;          // left, top, width, height
    const wchar_t* text;
};

// Every control at its place in the 96-DPI design, with its caption.
const ControlCase kControls[] = {
    {kMainPage, ControlId(0), {0, 0, 400, 250}, L""},
    {kMinimiseArea, kMainPage, {308, 4, 29, 13}, L""},
    {kExitArea, kMainPage, {368, 4, 29, 13}, L""},
    {kSettingsOpener, kMainPage, {4, 224, 68, 15}, L""},
    {kOpenerCaption, kMainPage, {22, 225, 48, 13}, L"设置"},
    {kKeysReminder, kMainPage, {100, 225, 196, 13}, L"F2 瞄准  F3 反弹  F4 清除  F9 隐藏"},
    {kVersionLine, kMainPage, {300, 225, 96, 12}, L""},  // no version in the tests' program
    {kSettingsPage, ControlId(0), {428, 0, 405, 249}, L"设置"},
    {kWholeTableCheck, kSettingsPage, {36, 36, 110, 16}, L"看全台选袋"},
    {kShotPreviewCheck, kSettingsPage, {160, 36, 110, 16}, L"显示预测线"},
    {kBallOnRulesCheck, kSettingsPage, {284, 36, 110, 16}, L"按规则选球"},
    {kTriggerGroup, kSettingsPage, {36, 60, 302, 56}, L"瞄准方式"},
    {ControlId(kTriggerButtonFirst + 0), kTriggerGroup, {15, 20, 56, 26}, L"自动"},
    {ControlId(kTriggerButtonFirst + 1), kTriggerGroup, {85, 20, 56, 26}, L"右键"},
    {ControlId(kTriggerButtonFirst + 2), kTriggerGroup, {150, 20, 82, 26}, L"快捷键(F2)"},
    {kOtherGroup, kSettingsPage, {36, 124, 230, 119}, L"其他设置"},
    {kDrawGuidesCheck, kOtherGroup, {20, 25, 81, 16}, L"显示辅助线"},
    {kPlaceCursorCheck, kOtherGroup, {120, 25, 53, 16}, L"瞄准"},
    {kHideHint, kOtherGroup, {20, 48, 186, 12}, L"隐藏瞄准器（按‘F9’隐藏/显示）"},
    {ControlId(kFineTuneButtonFirst + 0), kOtherGroup, {16, 72, 76, 21}, L"微调方式1"},
    {ControlId(kFineTuneButtonFirst + 1), kOtherGroup, {101, 72, 76, 21}, L"微调方式2"},
    {kFineTuneHint, kOtherGroup, {20, 96, 198, 12}, L"用 F5-F8 替代方向键微调，F3反弹。"},
    {kSaveButton, kSettingsPage, {280, 136, 57, 29}, L"保存"},
    {kCloseButton, kSettingsPage, {280, 184, 57, 29}, L"关闭"},
    {kKeysInGameCheck, kSettingsPage, {272, 222, 128, 16}, L"只在游戏中用热键"},
};

// Every control at its design place times the window's scale, under its parent, with its caption.
void ExpectLayout(const MainWindow& window, const UiScale& scale, int settingsLeft = kSettingsStartLeft) {
    // Taken by copy, because the next line changes the box of the settings page, the one control
    // here whose place depends on what was opened before.
    for (ControlCase c : kControls) {
        if (c.id == kSettingsPage) c.box.left = settingsLeft;
        SCOPED_TRACE(c.id);
        HWND w = window.Control(c.id);
        // In a helper a fatal failure returns from the helper alone; the test that called it
        // carries on.
        ASSERT_NE(w, nullptr);
        HWND parent = c.parent ? window.Control(c.parent) : window.Handle();
        EXPECT_EQ(GetParent(w), parent);
        // The id must also be the one Windows knows the control by under this parent, since that
        // id is what the parent receives in WM_COMMAND.
        EXPECT_EQ(GetDlgItem(parent, c.id), w);
        // The box's right and bottom hold a width and a height, which is why they are passed on as
        // they are. The expected place goes through the same UiScale type as the window's, so both
        // sides round alike.
        const UiBox want = scale.Box({int(c.box.left), int(c.box.top), int(c.box.right), int(c.box.bottom)});
        const RECT r = InParent(w);
        EXPECT_EQ(r.left, want.x);
        EXPECT_EQ(r.top, want.y);
        EXPECT_EQ(r.right - r.left, want.width);
        EXPECT_EQ(r.bottom - r.top, want.height);
        EXPECT_EQ(Text(w), c.text);
    }
}

// A caption whose font cell is taller than its control loses the bottoms of its characters (the red hint
// lines are only 12 pixels high at 96 DPI): every control with text must hold its font's whole cell.
void ExpectCaptionsWhole(const MainWindow& window) {
    for (ControlId id : {ControlId(kTriggerButtonFirst + 0), ControlId(kTriggerButtonFirst + 1),
                         ControlId(kTriggerButtonFirst + 2), kWholeTableCheck, kShotPreviewCheck, kBallOnRulesCheck,
                         kDrawGuidesCheck,
                         kPlaceCursorCheck, kHideHint,
                         ControlId(kFineTuneButtonFirst + 0), ControlId(kFineTuneButtonFirst + 1), kFineTuneHint,
                         kSaveButton, kCloseButton, kKeysInGameCheck, kOpenerCaption, kKeysReminder}) {
        SCOPED_TRACE(id);
        HWND w = window.Control(id);
        ASSERT_NE(w, nullptr);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << "the control draws with the system font, not ours";
        HDC dc = GetDC(w);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        const std::wstring text = Text(w);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(w, dc);
        RECT client{};
        GetClientRect(w, &client);
        EXPECT_LE(tm.tmHeight, client.bottom) << "font cell " << tm.tmHeight << " px in a control " << client.bottom
                                              << " px high";
        EXPECT_LE(extent.cx, client.right) << "text " << extent.cx << " px wide in a control " << client.right
                                           << " px wide";
    }
}

TEST_F(MainWindowTest, EveryControlSitsAtItsPlaceWithItsCaption) { ExpectLayout(window_, UiScale(96)); }

TEST_F(MainWindowTest, EveryCaptionShowsWhole) { ExpectCaptionsWhole(window_); }

TEST_F(MainWindowTest, StartsWithAutomaticTriggerFirstFineTuneAndBothBoxesTicked) {
    // Takes an int because the option buttons are addressed as a first id plus an index.
    auto checked = [&](int id) {
        return SendMessageW(window_.Control(ControlId(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    EXPECT_TRUE(checked(kTriggerButtonFirst + 0));
    EXPECT_FALSE(checked(kTriggerButtonFirst + 1));
    EXPECT_FALSE(checked(kTriggerButtonFirst + 2));
    EXPECT_TRUE(checked(kFineTuneButtonFirst + 0));
    EXPECT_FALSE(checked(kFineTuneButtonFirst + 1));
    EXPECT_TRUE(checked(kDrawGuidesCheck));
    EXPECT_TRUE(checked(kPlaceCursorCheck));

    // Reads the same choices through the Options interface, so the check covers the answers the
    // window gives and not just the look of its buttons.
    const qjx::Options& options = window_;
    EXPECT_TRUE((options.Trigger() == TriggerMode::Automatic));
    EXPECT_FALSE((options.Trigger() == TriggerMode::RightButton));
    EXPECT_TRUE((options.FineTune() == FineTuneMode::Pockets));
    EXPECT_TRUE(options.DrawGuides());
    EXPECT_TRUE(options.PlaceCursor());
}

TEST_F(MainWindowTest, OptionsAreReadFromTheControlsAtTheMomentOfUse) {
    // BM_CLICK makes the button act as if pressed: an automatic option button selects itself and
    // clears the others of its group, and a check box flips. Sending WM_COMMAND to the parent
    // would do neither.
    SendMessageW(window_.Control(ControlId(kTriggerButtonFirst + 2)), BM_CLICK, 0, 0);
    SendMessageW(window_.Control(ControlId(kFineTuneButtonFirst + 1)), BM_CLICK, 0, 0);
    SendMessageW(window_.Control(kDrawGuidesCheck), BM_CLICK, 0, 0);
    const qjx::Options& options = window_;
    EXPECT_FALSE((options.Trigger() == TriggerMode::Automatic)) << "clicking another option button deselects the first";
    EXPECT_TRUE((options.Trigger() == TriggerMode::HotkeyF2));
    EXPECT_FALSE((options.FineTune() == FineTuneMode::Pockets));
    EXPECT_TRUE((options.FineTune() == FineTuneMode::AimPoint));
    EXPECT_FALSE(options.DrawGuides());
    EXPECT_TRUE(options.PlaceCursor());
}

TEST_F(MainWindowTest, StatusLineIsAReadableLabelSizedToItsText) {
    HWND label = window_.Control(kStatusLine);
    EXPECT_EQ(Text(label), L"状态：");
    wchar_t cls[32] = {};
    GetClassNameW(label, cls, 32);
    EXPECT_STREQ(cls, L"Static");
    RECT r = InParent(label);
    EXPECT_EQ(r.left, 108);
    EXPECT_EQ(r.top, 60);
    // The width depends on the font, so the first text is measured and used as the reference
    // instead of a fixed number.
    const LONG shortWidth = r.right - r.left;
    EXPECT_GT(shortWidth, 0);

    window_.SetStatus(L"状态：游戏窗口被遮住。");
    EXPECT_EQ(Text(label), L"状态：游戏窗口被遮住。");
    r = InParent(label);
    EXPECT_EQ(r.left, 108) << "it grows to the right, never moves";
    EXPECT_GT(r.right - r.left, shortWidth);

    window_.SetStatus(L"状态：");
    r = InParent(label);
    EXPECT_EQ(r.right - r.left, shortWidth) << "and shrinks back with a shorter text";
}

TEST_F(MainWindowTest, PagesSwitchBetweenTheWindowAndOutOfView) {
    EXPECT_EQ(PageAt(kMainPage).x, 0);
    // The window is 400 wide, so a page at 428 is wholly outside it.
    EXPECT_EQ(PageAt(kSettingsPage).x, 428) << "the settings page waits to the right until opened";
    EXPECT_EQ(PageAt(kSettingsPage).y, 0);

    Click(kSettingsOpener);
    // At -500 the main page spans -500 to -100 and the settings page, 405 wide, would span -500 to
    // -95, so neither shows. A closed settings page goes there too and not back to its starting
    // place at 428.
    EXPECT_EQ(PageAt(kMainPage).x, -500);
    EXPECT_EQ(PageAt(kMainPage).y, 0);
    EXPECT_EQ(PageAt(kSettingsPage).x, 0);
    EXPECT_EQ(PageAt(kSettingsPage).y, 0);

    Click(kCloseButton);
    EXPECT_EQ(PageAt(kSettingsPage).x, -500);
    EXPECT_EQ(PageAt(kMainPage).x, 0);
    EXPECT_EQ(PageAt(kMainPage).y, 0);

    Click(kSettingsOpener);
    Click(kSaveButton);
    EXPECT_EQ(PageAt(kSettingsPage).x, -500) << "saving closes the settings page too";
    EXPECT_EQ(PageAt(kMainPage).x, 0);
}

// A label of the main page is drawn over the skin in `colour`, with no background of its own.
void ExpectDrawnOverTheSkin(HWND label, COLORREF colour) {
    HDC dc = GetDC(label);
    const LRESULT brush = SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                       reinterpret_cast<LPARAM>(label));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc), colour);
    ReleaseDC(label, dc);
}

TEST_F(MainWindowTest, TheMainPageShowsTheProgramsVersionWhereTheMouseGoesThrough) {
    SettingsStore store{key_};
    MainWindow versioned{store};
    MainWindowArt art;
    art.version = L"12.3.45";
    ASSERT_TRUE(versioned.Create(GetModuleHandleW(nullptr), art, {}));
    HWND label = versioned.Control(kVersionLine);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Text(label), L"v12.3.45");
    EXPECT_EQ(GetParent(label), versioned.Control(kMainPage));
    // Right-aligned in its box, and a label that takes no mouse: a press on it drags the window as
    // anywhere else on the page.
    const LONG_PTR style = GetWindowLongPtrW(label, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    EXPECT_EQ(style & SS_TYPEMASK, SS_RIGHT);
    EXPECT_EQ(style & SS_NOTIFY, 0);
    RECT r = InParent(label);
    EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, MAKELPARAM(r.left + 90, r.top + 6)), HTTRANSPARENT);

    // Drawn over the skin in its own grey, with no background of its own.
    ExpectDrawnOverTheSkin(label, RGB(0x5E, 0x6B, 0x78));

    // Its text fits its box in the hint font.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"v12.3.45", 8, &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    EXPECT_LE(extent.cx, r.right - r.left);
    EXPECT_LE(tm.tmHeight, r.bottom - r.top);
}

// The skin's pixel font has no Chinese: its captions are labels drawn over it in its own colours, the
// opener's light, the key reminder in the grey of the version beside it, and a press on either goes on
// to what lies beneath (the opener opens the settings, the page drags the window).
TEST_F(MainWindowTest, TheSkinsCaptionsAreChineseTextInItsColoursThatTheMouseGoesThrough) {
    const struct {
        ControlId id;
        COLORREF colour;
    } captions[] = {{kOpenerCaption, RGB(0xC3, 0xD0, 0xDC)}, {kKeysReminder, RGB(0x5E, 0x6B, 0x78)}};
    for (const auto& c : captions) {
        SCOPED_TRACE(c.id);
        HWND label = window_.Control(c.id);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(GetParent(label), window_.Control(kMainPage));
        const LONG_PTR style = GetWindowLongPtrW(label, GWL_STYLE);
        EXPECT_TRUE(style & WS_VISIBLE);
        EXPECT_EQ(style & SS_NOTIFY, 0);
        const RECT r = InParent(label);
        EXPECT_EQ(SendMessageW(label, WM_NCHITTEST, 0, MAKELPARAM(r.left + 5, r.top + 6)), HTTRANSPARENT);
        ExpectDrawnOverTheSkin(label, c.colour);
    }
    // The opener's caption lies on the opener, and the reminder clear of the version line.
    const RECT opener = InParent(window_.Control(kSettingsOpener)), caption = InParent(window_.Control(kOpenerCaption));
    EXPECT_GE(caption.left, opener.left);
    EXPECT_LE(caption.right, opener.right);
    EXPECT_LE(InParent(window_.Control(kKeysReminder)).right, InParent(window_.Control(kVersionLine)).left);
}

TEST_F(MainWindowTest, HelpTextsAreRed) {
    for (ControlId id : {kHideHint, kFineTuneHint}) {
        HWND label = window_.Control(id);
        HDC dc = GetDC(label);
        // Starts from black, so the red found afterwards must have been set by the parent and
        // cannot be left over in the device context.
        SetTextColor(dc, 0);
        SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label));
        // The lowest byte of a COLORREF is red, so 0x0000FF is pure red.
        EXPECT_EQ(GetTextColor(dc), COLORREF(0x0000FF)) << id;
        ReleaseDC(label, dc);
    }
}

TEST_F(MainWindowTest, EveryWayOfClosingRunsTheExitOnce) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"exit area", [&] { Click(kExitArea); }},
        {"WM_CLOSE from the task bar or Alt+F4", [&] { SendMessageW(window_.Handle(), WM_CLOSE, 0, 0); }},
        {"the session ends", [&] { SendMessageW(window_.Handle(), WM_ENDSESSION, TRUE, 0); }},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a count of 1 means that this way of closing ran the exit, and
        // did so a single time.
        exits_ = 0;
        c.act();
        EXPECT_EQ(exits_, 1) << c.name;
        EXPECT_TRUE(IsWindow(window_.Handle())) << c.name << ": the exit itself ends the process, not the window";
    }
    exits_ = 0;
    // WM_ENDSESSION is also sent when a log-off was called off. Its wParam is then FALSE, and the
    // program must keep running.
    SendMessageW(window_.Handle(), WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(exits_, 0) << "a cancelled log-off keeps the program";
}

TEST_F(MainWindowTest, MinimiseAreaMinimises) {
    ShowWindow(window_.Handle(), SW_SHOWNOACTIVATE);
    Click(kMinimiseArea);
    EXPECT_TRUE(IsIconic(window_.Handle()));
    EXPECT_EQ(exits_, 0);
}

TEST_F(MainWindowTest, HidingAndShowingKeepsTheWindowInactive) {
    ShowWindow(window_.Handle(), SW_SHOWNOACTIVATE);
    window_.SetMainVisible(false);
    EXPECT_FALSE(IsWindowVisible(window_.Handle()));
    window_.SetMainVisible(true);
    EXPECT_TRUE(IsWindowVisible(window_.Handle()));
}

TEST_F(MainWindowTest, GreenWarningBringsTheWindowBackOnTopWhileTheBoxIsOpen) {
    HWND main = window_.Handle();
    // Minimised first and hidden second, so the warning has two states to undo, and the test
    // checks them separately.
    ShowWindow(main, SW_SHOWMINNOACTIVE);
    window_.SetMainVisible(false);
    // The flags are written by the closer thread and are therefore atomic. The string is not: it
    // is read after the join, when the thread has finished with it.
    std::atomic<bool> seen{false}, visible{false}, restored{false}, topmost{false};
    std::wstring text;
    // ShowGreenWarning does not return until its box is closed, so a second thread has to find the
    // box, look at the main window meanwhile and press OK.
    std::thread closer([&] {
        // Looks every 50 ms for at most 200 rounds, about 10 seconds, and then gives up.
        for (int i = 0; i < 200 && !seen; ++i) {
            Sleep(50);
            // "#32770" is the system's window class for dialogs, which message boxes use as well.
            HWND box = FindWindowW(L"#32770", L"错误提示：");
            if (!box || !IsWindowVisible(box)) continue;
            visible = IsWindowVisible(main) != FALSE;
            restored = IsIconic(main) == FALSE;
            topmost = (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            wchar_t buffer[128] = {};
            // A box may hold a static control without text, such as its icon. The search steps
            // over those and stops at the first one that has a text, or at none.
            HWND label = FindWindowExW(box, nullptr, L"Static", nullptr);
            while (label && !GetWindowTextW(label, buffer, 128)) label = FindWindowExW(box, label, L"Static", nullptr);
            text = buffer;
            seen = true;
            // Posted after everything has been read, because the answer closes the box. Posting
            // also means this thread does not wait for the window's thread.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    });
    window_.ShowGreenWarning();
    closer.join();
    ASSERT_TRUE(seen) << "the box titled 错误提示： appeared";
    EXPECT_EQ(text, L"球桌背景颜色不是绿色，请设置为绿色！");
    EXPECT_TRUE(visible) << "a hidden window is shown for the warning";
    EXPECT_TRUE(restored) << "a minimised window is restored for the warning";
    EXPECT_TRUE(topmost) << "and kept above the game while the box is open";
    EXPECT_EQ(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not topmost once it is closed";
}

TEST_F(MainWindowTest, TimersDriveTheirOwnTicks) {
    EXPECT_FALSE(window_.TrackerRunning());
    window_.SetTrackerEnabled(true);
    window_.SetTrackerEnabled(true);  // switching on again keeps the one timer
    EXPECT_TRUE(window_.TrackerRunning());
    // Its first tick comes after 0.5 s, later on a loaded machine: waited for, not timed.
    EXPECT_TRUE(WaitFor([&] { return trackerTicks_ >= 1; }, 20000));
    EXPECT_EQ(trackingTicks_, 0) << "the tracking timer is off until the features start";

    window_.SetTrackerEnabled(false);
    EXPECT_FALSE(window_.TrackerRunning());
    // Handles a tick that may already be waiting in the queue, so it is part of `before` and is
    // not taken for a timer still running.
    Pump();
    const int before = trackerTicks_;
    // Longer than the 0.5 s period, so a timer left on would tick at least once in this time. The
    // loop keeps handling messages, or such a tick would go unseen.
    const DWORD later = GetTickCount() + 700;
    while (GetTickCount() < later) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    EXPECT_EQ(trackerTicks_, before);
}

TEST_F(MainWindowTest, NothingIsStoredUntilSaveThenARestartRestoresIt) {
    SendMessageW(window_.Control(ControlId(kTriggerButtonFirst + 1)), BM_CLICK, 0, 0);  // 右键
    SendMessageW(window_.Control(kPlaceCursorCheck), BM_CLICK, 0, 0);                        // 瞄准 off
    // Opens and closes the settings page without saving: the changed buttons stay changed, but
    // nothing may reach the registry.
    Click(kSettingsOpener);
    Click(kCloseButton);
    EXPECT_FALSE(KeyExists(key_)) << "closing the settings page writes nothing";
    EXPECT_TRUE((window_.Trigger() == TriggerMode::RightButton)) << "but the change is in effect at once";

    Click(kSettingsOpener);
    Click(kSaveButton);
    // The stored number is the index of the chosen button counted from 0: the right-button trigger
    // is kTriggerButtonFirst + 1 and gives "1", while the first fine-tune button gives "0".
    EXPECT_EQ(ReadValue(key_, L"mzfs"), L"1");
    EXPECT_EQ(ReadValue(key_, L"wtfs"), L"0");
    EXPECT_EQ(ReadValue(key_, L"Check"), L"11010");

    // A second window on the same store stands for the next start of the program. The first window
    // stays open beside it.
    MainWindow restarted{store_};
    ASSERT_TRUE(Make(restarted));
    EXPECT_TRUE((restarted.Trigger() == TriggerMode::Automatic)) << "before the restore the initial values show";
    // Creating the window does not read the store; restoring is a step of its own that has to
    // follow Create.
    restarted.RestoreOptions();
    EXPECT_FALSE((restarted.Trigger() == TriggerMode::Automatic));
    EXPECT_TRUE((restarted.Trigger() == TriggerMode::RightButton));
    EXPECT_TRUE((restarted.FineTune() == FineTuneMode::Pockets));
    EXPECT_TRUE(restarted.DrawGuides());
    EXPECT_FALSE(restarted.PlaceCursor());
}

// The whole-table box sits between the page's caption and the trigger group and moves nothing: every other
// control keeps its place (checked above); it starts unticked, shows its caption whole, and is saved as
// "xdfs" beside the other values.
TEST_F(MainWindowTest, TheWholeTableBoxSitsAboveTheTriggerGroupStartsOffAndIsSaved) {
    HWND box = window_.Control(kWholeTableCheck);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetParent(box), window_.Control(kSettingsPage));
    EXPECT_EQ(Text(box), L"看全台选袋");
    const RECT r = InParent(box);
    const RECT trigger = InParent(window_.Control(kTriggerGroup));
    // In the design the box ends at 36 + 16 = 52 and the group starts at 60.
    EXPECT_LE(r.bottom, trigger.top);
    EXPECT_GE(r.top, 20) << "below the page's caption";
    for (ControlId other : {kTriggerGroup, kOtherGroup, kSaveButton, kCloseButton}) {
        RECT meet{};
        const RECT o = InParent(window_.Control(other));
        // IntersectRect gives FALSE when two rectangles share no area. All of these controls have
        // the settings page as parent, so their coordinates can be compared directly.
        EXPECT_FALSE(IntersectRect(&meet, &r, &o)) << other;
    }
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, L"看全台选袋", 5, &extent);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    // Keeps 16 pixels for the mark: in a box 110 wide the caption may take up to 94.
    EXPECT_LE(extent.cx + 16, r.right - r.left) << "the caption beside its box";

    EXPECT_FALSE(window_.WholeTable());
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(window_.WholeTable()) << "read live";
    Click(kSettingsOpener);
    Click(kSaveButton);
    EXPECT_EQ(ReadValue(key_, L"xdfs"), L"1");
    // The whole-table choice has a value of its own. This string is the same one the preview test
    // expects with the whole-table box unticked.
    EXPECT_EQ(ReadValue(key_, L"Check"), L"11110");

    MainWindow restarted{store_};
    ASSERT_TRUE(Make(restarted));
    EXPECT_FALSE(restarted.WholeTable());
    restarted.RestoreOptions();
    EXPECT_TRUE(restarted.WholeTable());

    SendMessageW(box, BM_CLICK, 0, 0);
    Click(kSettingsOpener);
    Click(kSaveButton);
    // Unticking must overwrite the earlier "1" with "0"; leaving the old value in place would
    // bring the option back at the next start.
    EXPECT_EQ(ReadValue(key_, L"xdfs"), L"0");
}

// The page draws a box's mark, Px(13) wide a pixel in, and its caption Px(4) beyond it: the caption is whole
// when it fits beside the mark.
void ExpectCaptionBesideItsMark(HWND box, const UiScale& scale) {
    const int captionLeft = std::max(1, scale.Px(1)) + scale.Px(13) + scale.Px(4);
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    const std::wstring text = Text(box);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    const RECT r = InParent(box);
    EXPECT_LE(captionLeft + extent.cx, r.right - r.left) << "the caption whole beside its mark";
}

// `box` lies in the band of the box `left`, to its right with room between, inside the page, and meets
// neither that box nor any of `others`.
void ExpectInTheBandRightOf(const MainWindow& window, HWND box, ControlId left, std::initializer_list<ControlId> others) {
    const RECT r = InParent(box);
    const RECT neighbour = InParent(window.Control(left));
    EXPECT_EQ(r.top, neighbour.top) << "the same band";
    EXPECT_EQ(r.bottom, neighbour.bottom);
    EXPECT_GT(r.left, neighbour.right) << "to its right, with room between";
    RECT pageClient{};
    GetClientRect(GetParent(box), &pageClient);
    EXPECT_LE(r.right, pageClient.right);
    for (ControlId other : others) {
        RECT meet{};
        const RECT o = InParent(window.Control(other));
        EXPECT_FALSE(IntersectRect(&meet, &r, &o)) << other;
    }
}

void ScaleTo(MainWindow& window, int dpi) {
    if (dpi == window.Scale().Dpi()) return;
    const UiScale scale(dpi);
    RECT suggested{0, 0, scale.Px(400), scale.Px(250)};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    ASSERT_EQ(window.Scale().Dpi(), dpi);
}

// The preview box sits to the right of the whole-table box in the same band and meets no other control;
// its caption fits beside the mark the page draws for it at every scale. It starts unticked, is read live
// apart from the whole-table box, and is saved as "ycfs" beside the other values.
TEST_F(MainWindowTest, TheShotPreviewBoxSitsRightOfTheWholeTableBoxStartsOffAndIsSaved) {
    HWND box = window_.Control(kShotPreviewCheck);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetParent(box), window_.Control(kSettingsPage));
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        ScaleTo(window_, dpi);
        ExpectInTheBandRightOf(window_, box, kWholeTableCheck, {kTriggerGroup, kOtherGroup, kSaveButton, kCloseButton});
        for (ControlId id : {kWholeTableCheck, kShotPreviewCheck}) {
            SCOPED_TRACE(id);
            ExpectCaptionBesideItsMark(window_.Control(id), UiScale(dpi));
        }
    }
    EXPECT_EQ(Text(box), L"显示预测线");

    ExpectBoxOfItsOwnSaved(box, L"ycfs", &MainWindow::ShotPreview);
}

// The keys-only-in-the-game box sits under "关闭", right of the other group, inside the page, and meets no
// other control at every scale; its caption fits beside the mark the page draws for it. It starts unticked,
// is read live, tells the program at once when the player ticks it, and is saved as "rjfs".
TEST_F(MainWindowTest, TheKeysInTheGameBoxSitsUnderCloseStartsOffTellsAClickAndIsSaved) {
    HWND box = window_.Control(kKeysInGameCheck);
    ASSERT_NE(box, nullptr);
    HWND page = window_.Control(kSettingsPage);
    EXPECT_EQ(GetParent(box), page);
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        ScaleTo(window_, dpi);
        const RECT r = InParent(box);
        const RECT close = InParent(window_.Control(kCloseButton));
        const RECT other = InParent(window_.Control(kOtherGroup));
        EXPECT_GT(r.top, close.bottom) << "under the close button";
        EXPECT_GE(r.left, other.right) << "right of the other group";
        RECT pageClient{};
        GetClientRect(page, &pageClient);
        EXPECT_LE(r.right, pageClient.right);
        EXPECT_LE(r.bottom, pageClient.bottom);
        for (ControlId o : {kWholeTableCheck, kShotPreviewCheck, kTriggerGroup, kOtherGroup, kSaveButton, kCloseButton}) {
            RECT meet{};
            const RECT b = InParent(window_.Control(o));
            EXPECT_FALSE(IntersectRect(&meet, &r, &b)) << o;
        }
        ExpectCaptionBesideItsMark(box, UiScale(dpi));
    }
    EXPECT_EQ(Text(box), L"只在游戏中用热键");

    EXPECT_FALSE(window_.KeysOnlyInGame());
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(window_.KeysOnlyInGame()) << "read live";
    EXPECT_EQ(keysInGameClicks_, 1) << "told at once, before any save";
    EXPECT_FALSE(window_.ShotPreview()) << "a box of its own";
    EXPECT_FALSE(window_.WholeTable());
    Click(kSettingsOpener);
    Click(kSaveButton);
    EXPECT_EQ(ReadValue(key_, L"rjfs"), L"1");
    EXPECT_EQ(ReadValue(key_, L"ycfs"), L"0");
    EXPECT_EQ(ReadValue(key_, L"xdfs"), L"0");
    EXPECT_EQ(keysInGameClicks_, 1) << "saving is no click of the box";

    MainWindow restarted{store_};
    ASSERT_TRUE(Make(restarted));
    EXPECT_FALSE(restarted.KeysOnlyInGame()) << "off until the store is read";
    restarted.RestoreOptions();
    EXPECT_TRUE(restarted.KeysOnlyInGame());
    EXPECT_EQ(keysInGameClicks_, 1) << "restoring is no click of the box";

    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_FALSE(window_.KeysOnlyInGame());
    EXPECT_EQ(keysInGameClicks_, 2);
    Click(kSettingsOpener);
    Click(kSaveButton);
    EXPECT_EQ(ReadValue(key_, L"rjfs"), L"0");
}

// The ball-on box sits in the band of the whole-table and preview boxes, right of the preview box, inside
// the page, and meets no other control at every scale, its caption whole. It starts unticked, is read live
// and is saved as "gzfs" beside the other values.
TEST_F(MainWindowTest, TheBallOnBoxSitsRightOfThePreviewBoxStartsOffAndIsSaved) {
    HWND box = window_.Control(kBallOnRulesCheck);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetParent(box), window_.Control(kSettingsPage));
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        ScaleTo(window_, dpi);
        ExpectInTheBandRightOf(window_, box, kShotPreviewCheck,
                               {kWholeTableCheck, kTriggerGroup, kOtherGroup, kSaveButton, kCloseButton, kKeysInGameCheck});
        ExpectCaptionBesideItsMark(box, UiScale(dpi));
    }
    EXPECT_EQ(Text(box), L"按规则选球");

    ExpectBoxOfItsOwnSaved(box, L"gzfs", &MainWindow::BallOnRules);
}

// Shown by its own style (the window under test itself is never shown).
bool Shown(HWND w) { return (GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE) != 0; }

// The tooltip text the main window's tooltip holds for `tool`.
std::wstring TooltipOf(HWND tool) {
    HWND tip = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM found) -> BOOL {
            wchar_t cls[64] = {};
            GetClassNameW(w, cls, 64);
            if (lstrcmpiW(cls, TOOLTIPS_CLASSW) != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&tip));
    if (!tip) return L"<no tooltip window>";
    wchar_t text[128] = {};
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = GetParent(tool);
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    ti.lpszText = text;
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&ti));
    return text;
}

// The ball-on line: a label of the main page, hidden until it has something to say, at its place sized to
// its text, clear of the notice line's box and of every other element of the page at every scale, in the
// skin's accent; its tooltip says the last shot, and a click on it is told to the program.
TEST_F(MainWindowTest, TheBallOnLineShowsItsTextAndTooltipStaysClearAndTellsAClick) {
    HWND line = window_.Control(kBallOnLine);
    ASSERT_NE(line, nullptr);
    HWND page = window_.Control(kMainPage);
    EXPECT_EQ(GetParent(line), page);
    wchar_t cls[32] = {};
    GetClassNameW(line, cls, 32);
    EXPECT_STREQ(cls, L"Static");
    EXPECT_FALSE(Shown(line)) << "nothing to say at the start";
    EXPECT_TRUE(GetWindowLongPtrW(line, GWL_STYLE) & SS_NOTIFY) << "it takes the mouse: tooltip and click";

    window_.SetBallOn(L"目标：红球", L"上一杆：进红球");
    EXPECT_TRUE(Shown(line));
    EXPECT_EQ(Text(line), L"目标：红球");
    EXPECT_EQ(TooltipOf(line), L"上一杆：进红球");
    const LONG shortWidth = InParent(line).right - InParent(line).left;
    window_.SetBallOn(L"目标：任意球", L"尚未看到击球");
    EXPECT_EQ(TooltipOf(line), L"尚未看到击球");
    EXPECT_GT(InParent(line).right - InParent(line).left, shortWidth) << "sized to its text";

    // The longest texts it shows, at every scale: whole, and clear of the rest of the page.
    for (int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        ScaleTo(window_, dpi);
        const UiScale scale(dpi);
        for (const wchar_t* text : {L"目标：任意球", L"目标：9号球", L"目标：黑8"}) {
            window_.SetBallOn(text, L"上一杆：母球落袋");
            const RECT r = InParent(line);
            EXPECT_EQ(r.left, scale.Px(kBallOnAt.x));
            EXPECT_EQ(r.top, scale.Px(kBallOnAt.y));
            HFONT font = reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0));
            ASSERT_NE(font, nullptr);
            HDC dc = GetDC(line);
            HGDIOBJ old = SelectObject(dc, font);
            SIZE extent{};
            GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(line, dc);
            EXPECT_GE(r.right - r.left, extent.cx) << "the text whole";
            EXPECT_GE(r.bottom - r.top, tm.tmHeight);
            const UiBox notice = scale.Box({kNoticeBox.left, kNoticeBox.top, kNoticeBox.right - kNoticeBox.left,
                                            kNoticeBox.bottom - kNoticeBox.top});
            const RECT noticeBox{notice.x, notice.y, notice.x + notice.width, notice.y + notice.height};
            RECT meet{};
            EXPECT_FALSE(IntersectRect(&meet, &r, &noticeBox)) << "clear of the notice line";
            for (ControlId other : {kStatusLine, kMinimiseArea, kExitArea, kSettingsOpener, kVersionLine}) {
                const RECT o = InParent(window_.Control(other));
                EXPECT_FALSE(IntersectRect(&meet, &r, &o)) << other;
            }
            RECT pageClient{};
            GetClientRect(page, &pageClient);
            EXPECT_LE(r.right, pageClient.right);
            EXPECT_LE(r.bottom, pageClient.bottom);
        }
    }

    // Drawn over the skin in the accent, with no background of its own.
    HDC dc = GetDC(line);
    const LRESULT brush =
        SendMessageW(page, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(brush, reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(GetTextColor(dc), RGB(0x3D, 0xDC, 0x97));
    ReleaseDC(line, dc);

    // A press and release of the left button on it is one click; a quick second one is one more.
    const RECT r = InParent(line);
    const LPARAM inside = MAKELPARAM(4, (r.bottom - r.top) / 2);
    SendMessageW(line, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    SendMessageW(line, WM_LBUTTONUP, 0, inside);
    Pump();
    EXPECT_EQ(ballOnClicks_, 1);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(kBallOnLine, STN_DBLCLK), reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(ballOnClicks_, 2);
    EXPECT_EQ(keysInGameClicks_, 0) << "no other event";

    window_.SetBallOn(L"", L"");
    EXPECT_FALSE(Shown(line)) << "hidden with nothing to say";
}

TEST_F(MainWindowTest, RestoreFromAnEmptyStoreKeepsTheInitialValues) {
    window_.RestoreOptions();
    EXPECT_TRUE((window_.Trigger() == TriggerMode::Automatic));
    EXPECT_TRUE((window_.FineTune() == FineTuneMode::Pockets));
    EXPECT_TRUE(window_.DrawGuides());
    EXPECT_TRUE(window_.PlaceCursor());
    EXPECT_FALSE(window_.WholeTable());
    EXPECT_FALSE(window_.ShotPreview());
    EXPECT_FALSE(window_.KeysOnlyInGame());
    EXPECT_FALSE(window_.BallOnRules());
}


TEST_F(MainWindowTest, OptionsStayRealButtonsOfTheirKind) {
    // Drawn in the skin, they are still the system's buttons: a screen reader, BM_GETCHECK and the
    // grouping of the option buttons work as they always did.
    const struct {
        ControlId id;
        LONG_PTR type;
    } cases[] = {
        {ControlId(kTriggerButtonFirst + 0), BS_AUTORADIOBUTTON}, {ControlId(kTriggerButtonFirst + 1), BS_AUTORADIOBUTTON},
        {ControlId(kTriggerButtonFirst + 2), BS_AUTORADIOBUTTON}, {ControlId(kFineTuneButtonFirst + 0), BS_AUTORADIOBUTTON},
        {ControlId(kFineTuneButtonFirst + 1), BS_AUTORADIOBUTTON}, {kDrawGuidesCheck, BS_AUTOCHECKBOX},
        {kPlaceCursorCheck, BS_AUTOCHECKBOX},       {kWholeTableCheck, BS_AUTOCHECKBOX},
        {kShotPreviewCheck, BS_AUTOCHECKBOX},       {kKeysInGameCheck, BS_AUTOCHECKBOX},
        {kBallOnRulesCheck, BS_AUTOCHECKBOX},
        {kSaveButton, BS_PUSHBUTTON},
        {kCloseButton, BS_PUSHBUTTON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        HWND w = window_.Control(c.id);
        wchar_t cls[32] = {};
        GetClassNameW(w, cls, 32);
        EXPECT_STREQ(cls, L"Button");
        EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & BS_TYPEMASK, c.type) << "not owner-drawn: it keeps its state";
    }
}

// Moved to a monitor of another density, Windows sends the window WM_DPICHANGED with the new DPI and the
// rectangle it suggests (Wine never does; it is sent here as Windows would).
TEST_F(MainWindowTest, FollowsTheDensityOfItsMonitor) {
    HWND w = window_.Handle();
    // The count is taken before any change and compared after the last one. The series ends at 96
    // DPI, the density the test started with, so both counts are for the same layout.
    const LRESULT objects = SendMessageW(w, kLiveObjectsMessage, 0, 0);
    RECT start{};
    GetWindowRect(w, &start);
    bool first = true;
    for (int dpi : {144, 192, 120, 96}) {
        SCOPED_TRACE(dpi);
        const UiScale scale(dpi);
        SIZE asked{};
        // Windows asks this before the move: wParam is the new DPI, lParam points to the SIZE to
        // fill in, and a nonzero answer says that it has been filled.
        EXPECT_TRUE(SendMessageW(w, 0x02E4 /* WM_GETDPISCALEDSIZE */, dpi, reinterpret_cast<LPARAM>(&asked)));
        EXPECT_EQ(asked.cx, scale.Px(400)) << "the size it asks for there is its pages' size";
        EXPECT_EQ(asked.cy, scale.Px(250));
        // Shifted by 7 and 5 pixels from the start, so a window that kept its old place would be
        // noticed. At 144 DPI the size is 600 x 375.
        RECT suggested{start.left + 7, start.top + 5, start.left + 7 + scale.Px(400), start.top + 5 + scale.Px(250)};
        SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        EXPECT_EQ(window_.Scale().Dpi(), dpi);
        RECT now{};
        GetWindowRect(w, &now);
        EXPECT_EQ(now.left, suggested.left) << "the suggested rectangle is taken as it is";
        EXPECT_EQ(now.top, suggested.top);
        EXPECT_EQ(now.right - now.left, scale.Px(400));
        EXPECT_EQ(now.bottom - now.top, scale.Px(250));
        // In the first round the settings page has not been opened and waits at its starting
        // place. Each round ends by opening and closing it, so from the second on it must be found
        // at the place of a page switched away.
        ExpectLayout(window_, scale, first ? kSettingsStartLeft : kPageOutLeft);
        ExpectCaptionsWhole(window_);
        const RECT status = InParent(window_.Control(kStatusLine));
        EXPECT_EQ(status.left, scale.Px(108));
        EXPECT_EQ(status.top, scale.Px(60));

        Click(kSettingsOpener);
        // The distance grows with the window: at 144 DPI the page lies at -750. A fixed -500 would
        // leave part of a 600 pixel wide page in view.
        EXPECT_EQ(PageAt(kMainPage).x, scale.Px(-500)) << "a page switched away lies as far out at every scale";
        EXPECT_EQ(PageAt(kSettingsPage).x, 0);
        Click(kCloseButton);
        EXPECT_EQ(PageAt(kSettingsPage).x, scale.Px(-500));
        EXPECT_EQ(PageAt(kMainPage).x, 0);
        first = false;
    }
    EXPECT_EQ(SendMessageW(w, kLiveObjectsMessage, 0, 0), objects) << "the old fonts went with every change";
}

// The page as QJX.exe shows it: its manifest asks for common controls 6, which alone let the page draw
// its buttons; the test program has no manifest, so the same one is activated around the window's making.
class SkinnedSettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = QJX_MANIFEST;  // as the build wrote it for QJX.exe
        // Each byte becomes one wide character, which is right for a path in plain ASCII.
        const std::wstring wide(path.begin(), path.end());
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.lpSource = wide.c_str();
        context_ = CreateActCtxW(&request);
        ASSERT_NE(context_, INVALID_HANDLE_VALUE) << "the program's manifest";
        // Has to happen before the window is created, because the active context decides which
        // version of the common controls the buttons are made with. It applies to this thread
        // until it is deactivated.
        ASSERT_TRUE(ActivateActCtx(context_, &cookie_));
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), MainWindowArt{}, MainWindow::Events{}));
        HWND w = window_.Handle();
        SetCursorPos(0, 0);  // no button under the mouse: none is drawn hot
        // Grab reads the screen and not the window, so anything lying over the window would end up
        // in the picture. Topmost keeps it in front.
        SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        window_.ShowSettingsPage();
    }
    // This also runs after SetUp has failed half-way, so each step checks whether there is
    // something to undo. The context is deactivated before it is released.
    void TearDown() override {
        if (cookie_) DeactivateActCtx(0, cookie_);
        if (context_ != INVALID_HANDLE_VALUE) ReleaseActCtx(context_);
        RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    }

    // The screen over the window, as a player sees it, once everything is painted.
    void Grab() {
        HWND w = window_.Handle();
        // Paints the window and all its children before returning, so the picture does not show an
        // older state.
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const DWORD until = GetTickCount() + 300;
        // Goes on handling messages for 300 ms, so that late repaints are done and the result has
        // time to reach the screen.
        while (GetTickCount() < until) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            Pump();
        }
        GetWindowRect(w, &origin_);
        const int width = origin_.right - origin_.left, height = origin_.bottom - origin_.top;
        BITMAPINFO info{};
        // The negative height asks for rows from the top down. At 32 bits a pixel the rows need no
        // padding, so the pixel at x,y is simply number y * width + x.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, dib);
        BitBlt(memory, 0, 0, width, height, screen, origin_.left, origin_.top, SRCCOPY);
        // GDI may collect its drawing calls and carry them out later. The pixels are read straight
        // from memory next, so the copy has to be finished first.
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        // Copied out here because the memory behind `bits` goes away with the bitmap a few lines
        // below.
        pixels_.assign(px, px + std::size_t(width) * std::size_t(height));
        width_ = width;
        SelectObject(memory, old);
        DeleteObject(dib);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    // The colour at a point of the 96-DPI design, on the page.
    COLORREF At(int x, int y) const {
        const UiScale& s = window_.Scale();
        // An opened settings page lies at 0,0 of the borderless window, so page and window
        // coordinates are the same. at() throws for an index outside the picture, also when Grab
        // has not run yet.
        const std::uint32_t p = pixels_.at(std::size_t(s.Px(y)) * std::size_t(width_) + std::size_t(s.Px(x)));
        // A pixel of the bitmap is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue
        // change places here.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    std::wstring key_ = ScratchKey();
    SettingsStore store_{key_};
    MainWindow window_{store_};
    // CreateActCtxW reports failure with INVALID_HANDLE_VALUE and not with null, so the same value
    // marks a context that was not made.
    HANDLE context_ = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie_ = 0;
    RECT origin_{};
    // Holds the picture from the latest Grab. It does not follow the window, so after any change
    // Grab must run again before At is asked.
    std::vector<std::uint32_t> pixels_;
    int width_ = 0;
};

constexpr COLORREF kPageGround = RGB(0x1B, 0x22, 0x2B);
constexpr COLORREF kGroupGround = RGB(0x15, 0x1C, 0x23);
constexpr COLORREF kGreen = RGB(0x3D, 0xDC, 0x97);

TEST_F(SkinnedSettingsPageTest, IsDrawnDarkWithTheChosenOptionsInTheAccent) {
    Grab();
    // Each point is written as a sum: the group's place, the control's place in it, then the spot
    // inside the control. The chosen trigger's mark is at 36 + 15 + 7 = 58 across and 60 + 20 + 13
    // = 93 down, half-way down a button 26 high.
    const struct {
        const char* what;
        POINT at;  // on the page, 96-DPI design
        COLORREF colour;
    } cases[] = {
        {"the page's ground", {10, 40}, kPageGround},
        {"the title band", {200, 4}, RGB(0x27, 0x32, 0x3F)},
        {"the chosen trigger's mark", {36 + 15 + 7, 60 + 20 + 13}, kGreen},
        {"beside an option not chosen", {36 + 85 + 54, 60 + 20 + 13}, kGroupGround},
        {"the ticked box, away from its tick", {36 + 20 + 11, 124 + 25 + 11}, kGreen},
        {"beside the red hint", {36 + 20 + 184, 124 + 48 + 6}, kGroupGround},
        {"the chosen fine-tune mark", {36 + 16 + 7, 124 + 72 + 10}, kGreen},
        {"保存's face", {280 + 6, 136 + 14}, RGB(0x2D, 0x3A, 0x48)},
        {"保存's edge", {280, 136 + 14}, RGB(0x4E, 0x60, 0x73)},
    };
    for (const auto& c : cases) EXPECT_EQ(At(c.at.x, c.at.y), c.colour) << c.what;

    // Unticked, the box is the dark mark ground.
    SendMessageW(window_.Control(kDrawGuidesCheck), BM_CLICK, 0, 0);
    EXPECT_FALSE(window_.DrawGuides());
    Grab();
    // The same point was green while the box was ticked, so the change comes from the box's state
    // and not from a different spot.
    EXPECT_EQ(At(36 + 20 + 11, 124 + 25 + 11), RGB(0x0E, 0x14, 0x19));
}

TEST_F(SkinnedSettingsPageTest, ShowsTheKeyboardFocusAndAPressedButton) {
    HWND save = window_.Control(kSaveButton);
    SetFocus(save);
    // Makes the button look pressed without clicking it. No command reaches the page, so nothing
    // is saved and the page stays open for the picture.
    SendMessageW(save, BM_SETSTATE, TRUE, 0);
    Grab();
    EXPECT_EQ(At(280 + 1, 136 + 14), kGreen) << "the focused button's edge";
    EXPECT_EQ(At(280 + 8, 136 + 14), RGB(0x1A, 0x23, 0x2C)) << "the pressed button's face";
    SendMessageW(save, BM_SETSTATE, FALSE, 0);
    SetFocus(window_.Control(kPlaceCursorCheck));
    Grab();
    // The same two spots are read after the release and the change of focus, to show that neither
    // look stays behind.
    EXPECT_EQ(At(280 + 8, 136 + 14), RGB(0x2D, 0x3A, 0x48)) << "released";
    EXPECT_EQ(At(280, 136 + 14), RGB(0x4E, 0x60, 0x73)) << "the focus left it";
    // The focused check box: a dotted green frame round its caption, from just left of the text.
    int green = 0;
    // Scans the 53 x 16 box from column 17 on. Its green mark takes 13 pixels from the second
    // column, ending before column 14, so it is not counted with the frame.
    for (int y = 0; y < 16; ++y)
        for (int x = 17; x < 53; ++x) green += At(36 + 120 + x, 124 + 25 + y) == kGreen;
    // A dotted frame has gaps, so a lower limit is asked for and not an exact number of dots.
    EXPECT_GT(green, 8) << "dots of the focus frame (the caption itself is light)";
}

}  // namespace
}  // namespace qjx::win32
