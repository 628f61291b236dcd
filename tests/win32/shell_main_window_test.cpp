// The main window as the player and other programs see it: geometry, controls, pages, status line,
// timers, the ways to leave, and the options it saves and restores.
#include <windows.h>
#undef Yield
#include <commctrl.h>
#include <gtest/gtest.h>

#include "win32_pump.h"

#include <atomic>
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

std::wstring Text(HWND w) {
    wchar_t buffer[256] = {};
    SendMessageW(w, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

RECT InParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::wstring ScratchKey() {
    return L"Software\\QJX-tests\\main-window-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount());
}

bool KeyExists(const std::wstring& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::wstring ReadValue(const std::wstring& path, const wchar_t* name) {
    wchar_t buffer[64] = {};
    DWORD bytes = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY, &type, buffer, &bytes) != ERROR_SUCCESS)
        return L"<absent>";
    return type == REG_SZ ? std::wstring(buffer) : L"<not a string>";
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
        ASSERT_TRUE(Make(window_));
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

    bool Make(MainWindow& w) {
        MainWindow::Events events;
        events.trackingTick = [this] { ++trackingTicks_; };
        events.trackerTick = [this] { ++trackerTicks_; };
        events.exit = [this] { ++exits_; };
        return w.Create(GetModuleHandleW(nullptr), MainWindowArt{}, std::move(events));
    }
    void Click(ControlId id) {
        HWND c = window_.Control(id);
        SendMessageW(GetParent(c), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(c));
    }
    POINT PageAt(ControlId page) {
        RECT r = InParent(window_.Control(page));
        return {r.left, r.top};
    }

    std::wstring key_ = ScratchKey();
    SettingsStore store_{key_};
    MainWindow window_{store_};
    int trackingTicks_ = 0, trackerTicks_ = 0, exits_ = 0;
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
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(r.left, work.left + (work.right - work.left - 400) / 2);
    EXPECT_EQ(r.top, work.top + (work.bottom - work.top - 250) / 2);
}

struct ControlCase {
    ControlId id;
    ControlId parent;  // 0: the main window itself
    RECT box;          // left, top, width, height
    const wchar_t* text;
};

TEST_F(MainWindowTest, EveryControlSitsAtItsPlaceWithItsCaption) {
    const ControlCase cases[] = {
        {kPicture2, ControlId(0), {0, 0, 400, 250}, L""},
        {kLabel2, kPicture2, {308, 4, 29, 13}, L""},
        {kLabel3, kPicture2, {368, 4, 29, 13}, L""},
        {kLabelTm13, kPicture2, {4, 224, 68, 15}, L""},
        {kFrame1, ControlId(0), {428, 0, 405, 249}, L"设置"},
        {kFrame2, kFrame1, {36, 60, 302, 56}, L"瞄准方式"},
        {ControlId(kOption1First + 0), kFrame2, {15, 20, 56, 26}, L"自动"},
        {ControlId(kOption1First + 1), kFrame2, {85, 20, 56, 26}, L"右键"},
        {ControlId(kOption1First + 2), kFrame2, {150, 20, 82, 26}, L"快捷键(F2)"},
        {kFrame3, kFrame1, {36, 124, 230, 119}, L"其他设置"},
        {kCheck2, kFrame3, {20, 25, 81, 16}, L"显示辅助线"},
        {kCheck3, kFrame3, {120, 25, 53, 16}, L"瞄准"},
        {kLabel8, kFrame3, {20, 48, 186, 12}, L"隐藏瞄准器（按‘F9’隐藏/显示）"},
        {ControlId(kOption2First + 0), kFrame3, {16, 72, 76, 21}, L"微调方式1"},
        {ControlId(kOption2First + 1), kFrame3, {101, 72, 76, 21}, L"微调方式2"},
        {kLabel4, kFrame3, {20, 96, 198, 12}, L"用 F5-F8 替代方向键微调，F3反弹。"},
        {kCommand1, kFrame1, {280, 136, 57, 29}, L"保存"},
        {kCommand2, kFrame1, {280, 184, 57, 29}, L"关闭"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        HWND w = window_.Control(c.id);
        ASSERT_NE(w, nullptr);
        HWND parent = c.parent ? window_.Control(c.parent) : window_.Handle();
        EXPECT_EQ(GetParent(w), parent);
        EXPECT_EQ(GetDlgItem(parent, c.id), w);
        const RECT r = InParent(w);
        EXPECT_EQ(r.left, c.box.left);
        EXPECT_EQ(r.top, c.box.top);
        EXPECT_EQ(r.right - r.left, c.box.right);
        EXPECT_EQ(r.bottom - r.top, c.box.bottom);
        EXPECT_EQ(Text(w), c.text);
    }
}

TEST_F(MainWindowTest, StartsWithAutomaticTriggerFirstFineTuneAndBothBoxesTicked) {
    auto checked = [&](int id) {
        return SendMessageW(window_.Control(ControlId(id)), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    EXPECT_TRUE(checked(kOption1First + 0));
    EXPECT_FALSE(checked(kOption1First + 1));
    EXPECT_FALSE(checked(kOption1First + 2));
    EXPECT_TRUE(checked(kOption2First + 0));
    EXPECT_FALSE(checked(kOption2First + 1));
    EXPECT_TRUE(checked(kCheck2));
    EXPECT_TRUE(checked(kCheck3));

    const qjx::Options& options = window_;
    EXPECT_TRUE(options.Option1(0));
    EXPECT_FALSE(options.Option1(1));
    EXPECT_TRUE(options.Option2(0));
    EXPECT_EQ(options.Check2(), 1);
    EXPECT_EQ(options.Check3(), 1);
}

TEST_F(MainWindowTest, OptionsAreReadFromTheControlsAtTheMomentOfUse) {
    SendMessageW(window_.Control(ControlId(kOption1First + 2)), BM_CLICK, 0, 0);
    SendMessageW(window_.Control(ControlId(kOption2First + 1)), BM_CLICK, 0, 0);
    SendMessageW(window_.Control(kCheck2), BM_CLICK, 0, 0);
    const qjx::Options& options = window_;
    EXPECT_FALSE(options.Option1(0)) << "clicking another option button deselects the first";
    EXPECT_TRUE(options.Option1(2));
    EXPECT_FALSE(options.Option2(0));
    EXPECT_TRUE(options.Option2(1));
    EXPECT_EQ(options.Check2(), 0);
    EXPECT_EQ(options.Check3(), 1);
}

TEST_F(MainWindowTest, StatusLineIsAReadableLabelSizedToItsText) {
    HWND label = window_.Control(kLabel1);
    EXPECT_EQ(Text(label), L"状态：");
    wchar_t cls[32] = {};
    GetClassNameW(label, cls, 32);
    EXPECT_STREQ(cls, L"Static");
    RECT r = InParent(label);
    EXPECT_EQ(r.left, 108);
    EXPECT_EQ(r.top, 60);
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
    EXPECT_EQ(PageAt(kPicture2).x, 0);
    EXPECT_EQ(PageAt(kFrame1).x, 428) << "the settings page waits to the right until opened";
    EXPECT_EQ(PageAt(kFrame1).y, 0);

    Click(kLabelTm13);
    EXPECT_EQ(PageAt(kPicture2).x, -500);
    EXPECT_EQ(PageAt(kPicture2).y, 0);
    EXPECT_EQ(PageAt(kFrame1).x, 0);
    EXPECT_EQ(PageAt(kFrame1).y, 0);

    Click(kCommand2);
    EXPECT_EQ(PageAt(kFrame1).x, -500);
    EXPECT_EQ(PageAt(kPicture2).x, 0);
    EXPECT_EQ(PageAt(kPicture2).y, 0);

    Click(kLabelTm13);
    Click(kCommand1);
    EXPECT_EQ(PageAt(kFrame1).x, -500) << "saving closes the settings page too";
    EXPECT_EQ(PageAt(kPicture2).x, 0);
}

TEST_F(MainWindowTest, HelpTextsAreRed) {
    for (ControlId id : {kLabel8, kLabel4}) {
        HWND label = window_.Control(id);
        HDC dc = GetDC(label);
        SetTextColor(dc, 0);
        SendMessageW(GetParent(label), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(label));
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
        {"exit area", [&] { Click(kLabel3); }},
        {"WM_CLOSE from the task bar or Alt+F4", [&] { SendMessageW(window_.Handle(), WM_CLOSE, 0, 0); }},
        {"the session ends", [&] { SendMessageW(window_.Handle(), WM_ENDSESSION, TRUE, 0); }},
    };
    for (const auto& c : cases) {
        exits_ = 0;
        c.act();
        EXPECT_EQ(exits_, 1) << c.name;
        EXPECT_TRUE(IsWindow(window_.Handle())) << c.name << ": the exit itself ends the process, not the window";
    }
    exits_ = 0;
    SendMessageW(window_.Handle(), WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(exits_, 0) << "a cancelled log-off keeps the program";
}

TEST_F(MainWindowTest, MinimiseAreaMinimises) {
    ShowWindow(window_.Handle(), SW_SHOWNOACTIVATE);
    Click(kLabel2);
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
    ShowWindow(main, SW_SHOWMINNOACTIVE);
    window_.SetMainVisible(false);
    std::atomic<bool> seen{false}, visible{false}, restored{false}, topmost{false};
    std::wstring text;
    std::thread closer([&] {
        for (int i = 0; i < 200 && !seen; ++i) {
            Sleep(50);
            HWND box = FindWindowW(L"#32770", L"错误提示：");
            if (!box || !IsWindowVisible(box)) continue;
            visible = IsWindowVisible(main) != FALSE;
            restored = IsIconic(main) == FALSE;
            topmost = (GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            wchar_t buffer[128] = {};
            HWND label = FindWindowExW(box, nullptr, L"Static", nullptr);
            while (label && !GetWindowTextW(label, buffer, 128)) label = FindWindowExW(box, label, L"Static", nullptr);
            text = buffer;
            seen = true;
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
    const DWORD until = GetTickCount() + 1300;
    while (GetTickCount() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    EXPECT_GE(trackerTicks_, 1);
    EXPECT_EQ(trackingTicks_, 0) << "Timer1 is off until the features start";

    window_.SetTrackerEnabled(false);
    EXPECT_FALSE(window_.TrackerRunning());
    Pump();
    const int before = trackerTicks_;
    const DWORD later = GetTickCount() + 700;
    while (GetTickCount() < later) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    EXPECT_EQ(trackerTicks_, before);
}

TEST_F(MainWindowTest, NothingIsStoredUntilSaveThenARestartRestoresIt) {
    SendMessageW(window_.Control(ControlId(kOption1First + 1)), BM_CLICK, 0, 0);  // 右键
    SendMessageW(window_.Control(kCheck3), BM_CLICK, 0, 0);                        // 瞄准 off
    Click(kLabelTm13);
    Click(kCommand2);
    EXPECT_FALSE(KeyExists(key_)) << "closing the settings page writes nothing";
    EXPECT_TRUE(window_.Option1(1)) << "but the change is in effect at once";

    Click(kLabelTm13);
    Click(kCommand1);
    EXPECT_EQ(ReadValue(key_, L"mzfs"), L"1");
    EXPECT_EQ(ReadValue(key_, L"wtfs"), L"0");
    EXPECT_EQ(ReadValue(key_, L"Check"), L"11010");

    MainWindow restarted{store_};
    ASSERT_TRUE(Make(restarted));
    EXPECT_TRUE(restarted.Option1(0)) << "before the restore the initial values show";
    restarted.RestoreOptions();
    EXPECT_FALSE(restarted.Option1(0));
    EXPECT_TRUE(restarted.Option1(1));
    EXPECT_TRUE(restarted.Option2(0));
    EXPECT_EQ(restarted.Check2(), 1);
    EXPECT_EQ(restarted.Check3(), 0);
}

TEST_F(MainWindowTest, RestoreFromAnEmptyStoreKeepsTheInitialValues) {
    window_.RestoreOptions();
    EXPECT_TRUE(window_.Option1(0));
    EXPECT_TRUE(window_.Option2(0));
    EXPECT_EQ(window_.Check2(), 1);
    EXPECT_EQ(window_.Check3(), 1);
}

}  // namespace
}  // namespace qjx::win32
