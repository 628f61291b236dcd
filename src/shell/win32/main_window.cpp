#include "shell/win32/main_window.h"

#include <commctrl.h>

#include "shell/win32/single_instance.h"

namespace qjx::win32 {
namespace {

constexpr const wchar_t* kMainClass = kMainWindowClass;
constexpr wchar_t kPanelClass[] = L"QJX.Panel";
constexpr UINT_PTR kTrackingTimerId = 1;
constexpr UINT_PTR kTrackerTimerId = 2;
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE | HTCAPTION: the system drags the window
constexpr COLORREF kRedText = 0x0000FF;
constexpr COLORREF kStatusText = RGB(0xE8, 0xEE, 0xF2);  // light on the dark skin
constexpr COLORREF kNoticeText = RGB(0xFF, 0xC8, 0x57);  // amber: something is out of reach
constexpr COLORREF kSkinFallback = RGB(0x1B, 0x22, 0x2B);

bool RegisterClasses(HINSTANCE instance, WNDPROC formProc, WNDPROC panelProc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Registering again (a second window in the same process) fails harmlessly with ERROR_CLASS_ALREADY_EXISTS.
    wc.lpfnWndProc = formProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMainClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpfnWndProc = panelProc;
    wc.lpszClassName = kPanelClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    return true;
}

// The system's message font at a height in pixels (the layout is in pixels): negative for the em, positive
// for the whole cell, ascent and descent together.
HFONT MakeFont(LONG height) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW lf{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) lf = metrics.lfMessageFont;
    lf.lfHeight = height;
    lf.lfWidth = 0;
    return CreateFontIndirectW(&lf);
}

// A 12-pixel em fits the captions of the buttons and check boxes; the two hint lines are only 12 pixels
// high, and a CJK font's cell at that em is taller, so theirs is a font whose whole cell is 12 pixels.
constexpr LONG kCaptionEm = -12;
constexpr LONG kHintCell = 12;

MainWindow* From(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

}  // namespace

MainWindow::~MainWindow() {
    // Messages sent while the windows go must not reach a half-destroyed object.
    if (window_) {
        for (HWND h : {window_.get(), mainPage_, settingsPage_, triggerGroup_, otherGroup_})
            if (h) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    }
    trackerTimer_.reset();
    trackingTimer_.reset();
    tooltip_.reset();
    window_.reset();
}

bool MainWindow::Create(HINSTANCE instance, const MainWindowArt& art, Events events) {
    instance_ = instance;
    events_ = std::move(events);
    if (!RegisterClasses(instance, &MainWindow::Route<&MainWindow::OnFormMessage>,
                         &MainWindow::Route<&MainWindow::OnPanelMessage>))
        return false;

    font_.reset(MakeFont(kCaptionEm));
    Made(font_);
    hintFont_.reset(MakeFont(kHintCell));
    Made(hintFont_);
    faceBrush_ = GetSysColorBrush(COLOR_BTNFACE);
    if (art.skin)
        skin_.reset(static_cast<HBITMAP>(
            LoadImageW(instance, MAKEINTRESOURCEW(art.skin), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    Made(skin_);
    if (art.icon) {
        bigIcon_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(art.icon), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0)));
        smallIcon_.reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(art.icon), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0)));
    }
    if (art.openerCursor) openerCursor_ = LoadCursorW(instance, MAKEINTRESOURCEW(art.openerCursor));

    // Centred on the primary monitor's work area, so the task bar never hides part of it.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int left = work.left + (work.right - work.left - kMainWidth) / 2;
    const int top = work.top + (work.bottom - work.top - kMainHeight) / 2;

    // A popup has no border or caption; the minimise box and system menu let the task bar minimise and
    // close it, and WS_EX_APPWINDOW gives it a task-bar button.
    HWND form = CreateWindowExW(WS_EX_APPWINDOW, kMainClass, L"QJX",
                                WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, left, top, kMainWidth,
                                kMainHeight, nullptr, nullptr, instance, this);
    if (!form) return false;
    window_.reset(form);
    anotherStartMessage_ = InstanceMessage();
    AcceptInstanceMessage(form);
    trackingTimer_.emplace(form, kTrackingTimerId);
    trackerTimer_.emplace(form, kTrackerTimerId);
    if (bigIcon_) SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    if (smallIcon_) SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

    // Main page: the skin with the status line and the hot areas (transparent statics that notify).
    mainPage_ = Panel(form, kMainPage, L"", 0, 0, kMainWidth, kMainHeight);
    statusLine_ = Child(mainPage_, kStatusLine, L"STATIC", L"状态：", SS_LEFT | SS_NOPREFIX, 108, 60, 0, 0);
    SizeStatusLine();
    // Wraps at the box's width; a static with SS_NOTIFY takes the mouse, so its tooltip can show.
    noticeLine_ = Child(mainPage_, kNoticeLine, L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, kNoticeBox.left,
                        kNoticeBox.top, kNoticeBox.right - kNoticeBox.left, kNoticeBox.bottom - kNoticeBox.top);
    if (noticeLine_) ShowWindow(noticeLine_, SW_HIDE);
    minimiseArea_ = Child(mainPage_, kMinimiseArea, L"STATIC", L"", SS_NOTIFY, 308, 4, 29, 13);
    exitArea_ = Child(mainPage_, kExitArea, L"STATIC", L"", SS_NOTIFY, 368, 4, 29, 13);
    settingsOpener_ = Child(mainPage_, kSettingsOpener, L"STATIC", L"", SS_NOTIFY, 4, 224, 68, 15);

    // Settings page.
    settingsPage_ = Panel(form, kSettingsPage, L"设置", kSettingsStartLeft, 0, 405, 249);
    triggerGroup_ = Panel(settingsPage_, kTriggerGroup, L"瞄准方式", 36, 60, 302, 56);
    triggerButtons_[0] = Child(triggerGroup_, kTriggerButtonFirst + 0, L"BUTTON", L"自动", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                        15, 20, 56, 26);
    triggerButtons_[1] = Child(triggerGroup_, kTriggerButtonFirst + 1, L"BUTTON", L"右键", BS_AUTORADIOBUTTON, 85, 20, 56, 26);
    triggerButtons_[2] = Child(triggerGroup_, kTriggerButtonFirst + 2, L"BUTTON", L"快捷键(F2)", BS_AUTORADIOBUTTON, 150, 20, 82, 26);
    otherGroup_ = Panel(settingsPage_, kOtherGroup, L"其他设置", 36, 124, 230, 119);
    drawGuidesCheck_ = Child(otherGroup_, kDrawGuidesCheck, L"BUTTON", L"显示辅助线", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 20, 25, 81,
                    16);
    placeCursorCheck_ = Child(otherGroup_, kPlaceCursorCheck, L"BUTTON", L"瞄准", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 120, 25, 53, 16);
    hideHint_ = Child(otherGroup_, kHideHint, L"STATIC", L"隐藏瞄准器（按‘F9’隐藏/显示）", SS_LEFT | SS_NOPREFIX | WS_GROUP,
                    20, 48, 186, 12, hintFont_.get());
    fineTuneButtons_[0] = Child(otherGroup_, kFineTuneButtonFirst + 0, L"BUTTON", L"微调方式1",
                        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 72, 76, 21);
    fineTuneButtons_[1] = Child(otherGroup_, kFineTuneButtonFirst + 1, L"BUTTON", L"微调方式2", BS_AUTORADIOBUTTON, 101, 72, 76, 21);
    fineTuneHint_ = Child(otherGroup_, kFineTuneHint, L"STATIC", L"用 F5-F8 替代方向键微调，F3反弹。",
                    SS_LEFT | SS_NOPREFIX | WS_GROUP, 20, 96, 198, 12, hintFont_.get());
    saveButton_ = Child(settingsPage_, kSaveButton, L"BUTTON", L"保存", BS_PUSHBUTTON | WS_TABSTOP, 280, 136, 57, 29);
    closeButton_ = Child(settingsPage_, kCloseButton, L"BUTTON", L"关闭", BS_PUSHBUTTON | WS_TABSTOP, 280, 184, 57, 29);
    ApplyOptions(OptionValues{});

    // Unowned: Wine does not make a window topmost while it owns a popup, and the warning needs that.
    tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   instance, nullptr));
    // Long tips (the notice line's advice) wrap at this width; "\r\n" starts a new line.
    if (tooltip_) SendMessageW(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, 360);
    AddTooltip(minimiseArea_, L"最小化");
    AddTooltip(exitArea_, L"退出瞄准器");
    AddTooltip(settingsOpener_, L"打开设置");
    AddTooltip(noticeLine_, L"");
    return true;
}

HWND MainWindow::Panel(HWND parent, int id, const wchar_t* text, int x, int y, int w, int h) {
    HWND panel = CreateWindowExW(0, kPanelClass, text, WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
    return panel;
}

HWND MainWindow::Child(HWND parent, int id, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
                       int h, HFONT font) {
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (!font) font = font_.get();
    if (child && font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

void MainWindow::AddTooltip(HWND tool, const wchar_t* text) {
    if (!tooltip_ || !tool) return;
    TOOLINFOW ti{};
    // The version-2 size is accepted by every comctl32, with or without visual styles.
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = GetParent(tool);
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    ti.lpszText = const_cast<wchar_t*>(text);
    SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void MainWindow::SetTooltip(HWND tool, const std::wstring& text) {
    if (!tooltip_ || !tool) return;
    TOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = GetParent(tool);
    ti.uId = reinterpret_cast<UINT_PTR>(tool);
    ti.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tooltip_.get(), TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

HWND MainWindow::Control(ControlId id) const {
    switch (id) {
        case kNoticeLine: return noticeLine_;
        case kMainPage: return mainPage_;
        case kStatusLine: return statusLine_;
        case kMinimiseArea: return minimiseArea_;
        case kExitArea: return exitArea_;
        case kSettingsOpener: return settingsOpener_;
        case kSettingsPage: return settingsPage_;
        case kTriggerGroup: return triggerGroup_;
        case kOtherGroup: return otherGroup_;
        case kDrawGuidesCheck: return drawGuidesCheck_;
        case kPlaceCursorCheck: return placeCursorCheck_;
        case kHideHint: return hideHint_;
        case kFineTuneHint: return fineTuneHint_;
        case kSaveButton: return saveButton_;
        case kCloseButton: return closeButton_;
        default: break;
    }
    if (id >= kTriggerButtonFirst && id < kTriggerButtonFirst + 3) return triggerButtons_[id - kTriggerButtonFirst];
    if (id >= kFineTuneButtonFirst && id < kFineTuneButtonFirst + 2) return fineTuneButtons_[id - kFineTuneButtonFirst];
    return nullptr;
}

// ---- options -------------------------------------------------------------------------------------------

namespace {
bool Checked(HWND button) { return button && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND button, bool on) {
    if (button) SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
}  // namespace

TriggerMode MainWindow::Trigger() const {
    for (int n = 0; n < 3; ++n)
        if (Checked(triggerButtons_[n])) return static_cast<TriggerMode>(n);
    return TriggerMode::None;
}
FineTuneMode MainWindow::FineTune() const {
    for (int n = 0; n < 2; ++n)
        if (Checked(fineTuneButtons_[n])) return static_cast<FineTuneMode>(n);
    return FineTuneMode::None;
}
bool MainWindow::DrawGuides() const { return Checked(drawGuidesCheck_); }
bool MainWindow::PlaceCursor() const { return Checked(placeCursorCheck_); }

OptionValues MainWindow::CurrentOptions() const {
    // A group with no button selected keeps the initial value, as the store would write it.
    OptionValues v;
    if (Trigger() != TriggerMode::None) v.trigger = Trigger();
    if (FineTune() != FineTuneMode::None) v.fineTune = FineTune();
    v.drawGuides = DrawGuides();
    v.placeCursor = PlaceCursor();
    return v;
}

void MainWindow::ApplyOptions(const OptionValues& v) {
    // Exactly one button of each group stays selected.
    for (int n = 0; n < 3; ++n) SetChecked(triggerButtons_[n], n == static_cast<int>(v.trigger));
    for (int n = 0; n < 2; ++n) SetChecked(fineTuneButtons_[n], n == static_cast<int>(v.fineTune));
    SetChecked(drawGuidesCheck_, v.drawGuides);
    SetChecked(placeCursorCheck_, v.placeCursor);
}

void MainWindow::RestoreOptions() { ApplyOptions(qjx::RestoreOptions(store_.Read(), CurrentOptions())); }

void MainWindow::Save() {
    // The three keys are always written together, from what the controls show now.
    store_.Write(SaveOptions(CurrentOptions()));
    ShowMainPage();
}

// ---- pages -------------------------------------------------------------------------------------------

void MainWindow::ShowMainPage() {
    SetWindowPos(settingsPage_, nullptr, kPageOutLeft, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(mainPage_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ShowSettingsPage() {
    SetWindowPos(mainPage_, nullptr, kPageOutLeft, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(settingsPage_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Drag() {
    ReleaseCapture();
    SendMessageW(window_.get(), WM_SYSCOMMAND, kMoveByCaption, 0);
}

// ---- shell -------------------------------------------------------------------------------------------

void MainWindow::SizeStatusLine() {
    if (!statusLine_) return;
    const int length = GetWindowTextLengthW(statusLine_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(statusLine_, text.data(), length + 1);
    SIZE size{0, 0};
    if (WindowDc dc{statusLine_}) {
        HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT);
        Selection selected(dc.get(), font);
        GetTextExtentPoint32W(dc.get(), text.c_str(), length, &size);
    }
    SetWindowPos(statusLine_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetStatus(const std::wstring& text) {
    if (!statusLine_) return;
    // The tracking tick repeats the same text every two seconds: leave the label alone then.
    const int length = GetWindowTextLengthW(statusLine_);
    std::wstring current(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(statusLine_, current.data(), length + 1);
    current.resize(static_cast<std::size_t>(length));
    if (current == text) return;

    RECT before{};
    GetWindowRect(statusLine_, &before);
    MapWindowPoints(nullptr, mainPage_, reinterpret_cast<POINT*>(&before), 2);
    SetWindowTextW(statusLine_, text.c_str());
    SizeStatusLine();
    RECT after{};
    GetWindowRect(statusLine_, &after);
    MapWindowPoints(nullptr, mainPage_, reinterpret_cast<POINT*>(&after), 2);
    RECT both{};
    UnionRect(&both, &before, &after);
    // The label is transparent: the skin under the old text must be repainted before the new text.
    RedrawWindow(mainPage_, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::RepaintUnder(HWND label, const RECT& beforeOnPage) {
    RECT after{};
    GetWindowRect(label, &after);
    MapWindowPoints(nullptr, mainPage_, reinterpret_cast<POINT*>(&after), 2);
    RECT both{};
    UnionRect(&both, &beforeOnPage, &after);
    // The label is transparent: the skin under the old text must be repainted before the new text.
    RedrawWindow(mainPage_, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::SetNotice(const std::wstring& text, const std::wstring& tooltip) {
    if (!noticeLine_) return;
    const int length = GetWindowTextLengthW(noticeLine_);
    std::wstring current(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(noticeLine_, current.data(), length + 1);
    current.resize(static_cast<std::size_t>(length));
    if (current != text) {
        RECT before{};
        GetWindowRect(noticeLine_, &before);
        MapWindowPoints(nullptr, mainPage_, reinterpret_cast<POINT*>(&before), 2);
        SetWindowTextW(noticeLine_, text.c_str());
        ShowWindow(noticeLine_, text.empty() ? SW_HIDE : SW_SHOWNA);
        RepaintUnder(noticeLine_, before);
    }
    if (tooltip != noticeTooltip_) {
        noticeTooltip_ = tooltip;
        SetTooltip(noticeLine_, noticeTooltip_);
    }
}

void MainWindow::SetTrackerEnabled(bool enabled) {
    // Switching a running timer on again must not restart its interval.
    if (!trackerTimer_) return;
    if (enabled && !trackerTimer_->Running()) trackerTimer_->Start(kTrackerIntervalMs);
    if (!enabled) trackerTimer_->Stop();
}

void MainWindow::SetMainVisible(bool visible) { ShowWindow(window_.get(), visible ? SW_SHOWNA : SW_HIDE); }

void MainWindow::BringToFront() {
    HWND form = window_.get();
    if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_SHOW);
    SetForegroundWindow(form);
}

void MainWindow::ShowGreenWarning() {
    HWND form = window_.get();
    if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_SHOW);
    SetWindowPos(form, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    MessageBoxW(form, L"球桌背景颜色不是绿色，请设置为绿色！", L"错误提示：", MB_OK);
    SetWindowPos(form, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// ---- diagnostics ---------------------------------------------------------------------------------------

LRESULT MainWindow::LiveObjects(WPARAM which) const {
    if (which == 0) return gdiMade_ - gdiFreed_ + (events_.otherGdiObjects ? events_.otherGdiObjects() : 0);
    // Windows are counted as they exist now, not tallied: every top-level window of this thread (the main
    // window, the overlay, the tooltip, a message box) and all their children.
    long windows = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND top, LPARAM count) -> BOOL {
            ++*reinterpret_cast<long*>(count);
            EnumChildWindows(
                top, [](HWND, LPARAM n) -> BOOL { return ++*reinterpret_cast<long*>(n), TRUE; }, count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows + (bigIcon_ ? 1 : 0) + (smallIcon_ ? 1 : 0);
}

// ---- messages ------------------------------------------------------------------------------------------

// Both window classes route their messages to this object; the pointer arrives with WM_NCCREATE.
template <LRESULT (MainWindow::*Handler)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK MainWindow::Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    MainWindow* self = From(hwnd);
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return (self->*Handler)(hwnd, msg, wp, lp);
    } catch (...) {
        // An exception must not unwind through the system's frames.
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT MainWindow::OnFormMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_TIMER:
            if (wp == kTrackingTimerId) Fire(events_.trackingTick);
            else if (wp == kTrackerTimerId) Fire(events_.trackerTick);
            return 0;
        case WM_CLOSE:  // the task bar, Alt+F4
            Fire(events_.exit);
            return 0;
        case WM_ENDSESSION:
            if (wp) Fire(events_.exit);
            return 0;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            UniqueBrush brush(CreateSolidBrush(kSkinFallback));
            Made(brush);
            FillRect(reinterpret_cast<HDC>(wp), &r, brush.get());
            Free(brush);
            return 1;
        }
        case kLiveObjectsMessage:
            return LiveObjects(wp);
        default:
            // A registered message has no fixed number to put in a case.
            if (msg == anotherStartMessage_ && msg != 0)
                return events_.anotherStart && events_.anotherStart(wp, lp) ? 1 : 0;
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT MainWindow::OnPanelMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_PAINT:
            PaintPanel(hwnd);
            return 0;
        case WM_COMMAND:
            OnCommand(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_CTLCOLORSTATIC:
            return OnCtlColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wp) == settingsOpener_ && openerCursor_) {
                SetCursor(openerCursor_);
                return TRUE;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_LBUTTONDOWN:
            if (hwnd != mainPage_) Drag();  // the settings page moves on a press
            return 0;
        case WM_MOUSEMOVE:
            if (hwnd == mainPage_ && (wp & MK_LBUTTON)) Drag();  // the main page moves on a held drag
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void MainWindow::OnCommand(int id, int code) {
    if (code == STN_CLICKED || code == BN_CLICKED) {  // both are 0: a click on a hot area or a button
        switch (id) {
            case kMinimiseArea: ShowWindow(window_.get(), SW_MINIMIZE); break;
            case kExitArea: Fire(events_.exit); break;
            case kSettingsOpener: ShowSettingsPage(); break;
            case kSaveButton: Save(); break;
            case kCloseButton: ShowMainPage(); break;
            default: break;
        }
    }
}

LRESULT MainWindow::OnCtlColorStatic(HDC dc, HWND control) {
    if (control == statusLine_ || control == noticeLine_ || control == minimiseArea_ || control == exitArea_ ||
        control == settingsOpener_) {
        // Drawn over the skin: no background of their own.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, control == noticeLine_ ? kNoticeText : kStatusText);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, (control == hideHint_ || control == fineTuneHint_) ? kRedText : GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(faceBrush_);
}

void MainWindow::PaintPanel(HWND panel) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(panel, &ps);
    RECT client;
    GetClientRect(panel, &client);
    if (panel == mainPage_) {
        bool drawn = false;
        if (skin_) {
            UniqueMemoryDc memory(CreateCompatibleDC(dc));
            Made(memory);
            if (memory) {
                Selection selected(memory.get(), skin_.get());
                drawn = BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY) != FALSE;
            }
            Free(memory);
        }
        if (!drawn) {
            UniqueBrush brush(CreateSolidBrush(kSkinFallback));
            Made(brush);
            FillRect(dc, &client, brush.get());
            Free(brush);
        }
    } else {
        // A frame: face colour, an etched border and the caption cut into its top edge.
        FillRect(dc, &client, faceBrush_);
        wchar_t caption[64] = {};
        GetWindowTextW(panel, caption, 64);
        HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT);
        Selection selected(dc, font);
        SIZE text{0, 0};
        GetTextExtentPoint32W(dc, caption, lstrlenW(caption), &text);
        RECT border = client;
        border.top = text.cy / 2;
        DrawEdge(dc, &border, EDGE_ETCHED, BF_RECT);
        if (caption[0]) {
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            SetBkMode(dc, OPAQUE);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            RECT label{8, 0, 8 + text.cx + 4, text.cy};
            ExtTextOutW(dc, 10, 0, ETO_OPAQUE, &label, caption, static_cast<UINT>(lstrlenW(caption)), nullptr);
        }
    }
    EndPaint(panel, &ps);
}

}  // namespace qjx::win32
