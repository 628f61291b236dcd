#include "shell/win32/main_window.h"

#include <commctrl.h>

namespace qjx::win32 {
namespace {

constexpr wchar_t kFormClass[] = L"QJX.Form1";
constexpr wchar_t kPanelClass[] = L"QJX.Panel";
constexpr UINT_PTR kTimer1Id = 1;
constexpr UINT_PTR kTzdId = 2;
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE | HTCAPTION: the system drags the window
constexpr COLORREF kRedText = 0x0000FF;
constexpr COLORREF kStatusText = RGB(0xE8, 0xEE, 0xF2);  // light on the dark skin
constexpr COLORREF kSkinFallback = RGB(0x1B, 0x22, 0x2B);

bool RegisterClasses(HINSTANCE instance, WNDPROC formProc, WNDPROC panelProc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Registering again (a second window in the same process) fails harmlessly with ERROR_CLASS_ALREADY_EXISTS.
    wc.lpfnWndProc = formProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kFormClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpfnWndProc = panelProc;
    wc.lpszClassName = kPanelClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    return true;
}

HFONT MakeFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW lf{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) lf = metrics.lfMessageFont;
    // The layout is in pixels, so the font is too: a 12-pixel em fits every caption in its box.
    lf.lfHeight = -12;
    lf.lfWidth = 0;
    return CreateFontIndirectW(&lf);
}

MainWindow* From(HWND hwnd) { return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

}  // namespace

MainWindow::~MainWindow() {
    // Messages sent while the windows go must not reach a half-destroyed object.
    if (form1_) {
        for (HWND h : {form1_.get(), picture2_, frame1_, frame2_, frame3_})
            if (h) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    }
    tzd_.reset();
    timer1_.reset();
    tooltip_.reset();
    form1_.reset();
}

bool MainWindow::Create(HINSTANCE instance, const MainWindowArt& art, Events events) {
    instance_ = instance;
    events_ = std::move(events);
    if (!RegisterClasses(instance, &MainWindow::Route<&MainWindow::OnFormMessage>,
                         &MainWindow::Route<&MainWindow::OnPanelMessage>))
        return false;

    font_.reset(MakeFont());
    Made(font_);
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
    HWND form = CreateWindowExW(WS_EX_APPWINDOW, kFormClass, L"QJX",
                                WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, left, top, kMainWidth,
                                kMainHeight, nullptr, nullptr, instance, this);
    if (!form) return false;
    form1_.reset(form);
    timer1_.emplace(form, kTimer1Id);
    tzd_.emplace(form, kTzdId);
    if (bigIcon_) SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    if (smallIcon_) SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

    // Main page: the skin with the status line and the hot areas (transparent statics that notify).
    picture2_ = Panel(form, kPicture2, L"", 0, 0, kMainWidth, kMainHeight);
    label1_ = Child(picture2_, kLabel1, L"STATIC", L"状态：", SS_LEFT | SS_NOPREFIX, 108, 60, 0, 0);
    SizeLabel1();
    label2_ = Child(picture2_, kLabel2, L"STATIC", L"", SS_NOTIFY, 308, 4, 29, 13);
    label3_ = Child(picture2_, kLabel3, L"STATIC", L"", SS_NOTIFY, 368, 4, 29, 13);
    labelTm_ = Child(picture2_, kLabelTm13, L"STATIC", L"", SS_NOTIFY, 4, 224, 68, 15);

    // Settings page.
    frame1_ = Panel(form, kFrame1, L"设置", kSettingsStartLeft, 0, 405, 249);
    frame2_ = Panel(frame1_, kFrame2, L"瞄准方式", 36, 60, 302, 56);
    option1_[0] = Child(frame2_, kOption1First + 0, L"BUTTON", L"自动", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                        15, 20, 56, 26);
    option1_[1] = Child(frame2_, kOption1First + 1, L"BUTTON", L"右键", BS_AUTORADIOBUTTON, 85, 20, 56, 26);
    option1_[2] = Child(frame2_, kOption1First + 2, L"BUTTON", L"快捷键(F2)", BS_AUTORADIOBUTTON, 150, 20, 82, 26);
    frame3_ = Panel(frame1_, kFrame3, L"其他设置", 36, 124, 230, 119);
    check2_ = Child(frame3_, kCheck2, L"BUTTON", L"显示辅助线", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 20, 25, 81,
                    16);
    check3_ = Child(frame3_, kCheck3, L"BUTTON", L"瞄准", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 120, 25, 53, 16);
    label8_ = Child(frame3_, kLabel8, L"STATIC", L"隐藏瞄准器（按‘F9’隐藏/显示）", SS_LEFT | SS_NOPREFIX | WS_GROUP,
                    20, 48, 186, 12);
    option2_[0] = Child(frame3_, kOption2First + 0, L"BUTTON", L"微调方式1",
                        BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 16, 72, 76, 21);
    option2_[1] = Child(frame3_, kOption2First + 1, L"BUTTON", L"微调方式2", BS_AUTORADIOBUTTON, 101, 72, 76, 21);
    label4_ = Child(frame3_, kLabel4, L"STATIC", L"用 F5-F8 替代方向键微调，F3反弹。",
                    SS_LEFT | SS_NOPREFIX | WS_GROUP, 20, 96, 198, 12);
    command1_ = Child(frame1_, kCommand1, L"BUTTON", L"保存", BS_PUSHBUTTON | WS_TABSTOP, 280, 136, 57, 29);
    command2_ = Child(frame1_, kCommand2, L"BUTTON", L"关闭", BS_PUSHBUTTON | WS_TABSTOP, 280, 184, 57, 29);
    ApplyOptions(OptionValues{});

    // Unowned: Wine does not make a window topmost while it owns a popup, and the warning needs that.
    tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   instance, nullptr));
    AddTooltip(label2_, L"最小化");
    AddTooltip(label3_, L"退出瞄准器");
    AddTooltip(labelTm_, L"打开设置");
    return true;
}

HWND MainWindow::Panel(HWND parent, int id, const wchar_t* text, int x, int y, int w, int h) {
    HWND panel = CreateWindowExW(0, kPanelClass, text, WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
    return panel;
}

HWND MainWindow::Child(HWND parent, int id, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
                       int h) {
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (child && font_) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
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

HWND MainWindow::Control(ControlId id) const {
    switch (id) {
        case kPicture2: return picture2_;
        case kLabel1: return label1_;
        case kLabel2: return label2_;
        case kLabel3: return label3_;
        case kLabelTm13: return labelTm_;
        case kFrame1: return frame1_;
        case kFrame2: return frame2_;
        case kFrame3: return frame3_;
        case kCheck2: return check2_;
        case kCheck3: return check3_;
        case kLabel8: return label8_;
        case kLabel4: return label4_;
        case kCommand1: return command1_;
        case kCommand2: return command2_;
        default: break;
    }
    if (id >= kOption1First && id < kOption1First + 3) return option1_[id - kOption1First];
    if (id >= kOption2First && id < kOption2First + 2) return option2_[id - kOption2First];
    return nullptr;
}

// ---- options -------------------------------------------------------------------------------------------

namespace {
bool Checked(HWND button) { return button && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND button, bool on) {
    if (button) SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}
}  // namespace

bool MainWindow::Option1(int index) const { return index >= 0 && index < 3 && Checked(option1_[index]); }
bool MainWindow::Option2(int index) const { return index >= 0 && index < 2 && Checked(option2_[index]); }
int MainWindow::Check2() const { return Checked(check2_) ? 1 : 0; }
int MainWindow::Check3() const { return Checked(check3_) ? 1 : 0; }

OptionValues MainWindow::CurrentOptions() const {
    OptionValues v;
    for (int n = 0; n < 3; ++n)
        if (Option1(n)) v.triggerMode = n;
    for (int n = 0; n < 2; ++n)
        if (Option2(n)) v.fineTune = n;
    v.check2 = Check2();
    v.check3 = Check3();
    return v;
}

void MainWindow::ApplyOptions(const OptionValues& v) {
    // Exactly one button of each group stays selected.
    for (int n = 0; n < 3; ++n) SetChecked(option1_[n], n == v.triggerMode);
    for (int n = 0; n < 2; ++n) SetChecked(option2_[n], n == v.fineTune);
    SetChecked(check2_, v.check2 == 1);
    SetChecked(check3_, v.check3 == 1);
}

void MainWindow::RestoreOptions() { ApplyOptions(qjx::RestoreOptions(store_.Read(), CurrentOptions())); }

void MainWindow::Save() {
    // The three keys are always written together, from what the controls show now.
    store_.Write(SaveOptions(CurrentOptions()));
    ShowMainPage();
}

// ---- pages -------------------------------------------------------------------------------------------

void MainWindow::ShowMainPage() {
    SetWindowPos(frame1_, nullptr, kPageOutLeft, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(picture2_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ShowSettingsPage() {
    SetWindowPos(picture2_, nullptr, kPageOutLeft, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(frame1_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::Drag() {
    ReleaseCapture();
    SendMessageW(form1_.get(), WM_SYSCOMMAND, kMoveByCaption, 0);
}

// ---- shell -------------------------------------------------------------------------------------------

void MainWindow::SizeLabel1() {
    if (!label1_) return;
    const int length = GetWindowTextLengthW(label1_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(label1_, text.data(), length + 1);
    SIZE size{0, 0};
    if (WindowDc dc{label1_}) {
        HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT);
        Selection selected(dc.get(), font);
        GetTextExtentPoint32W(dc.get(), text.c_str(), length, &size);
    }
    SetWindowPos(label1_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::SetStatus(const std::wstring& text) {
    if (!label1_) return;
    // The tracking tick repeats the same text every two seconds: leave the label alone then.
    const int length = GetWindowTextLengthW(label1_);
    std::wstring current(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(label1_, current.data(), length + 1);
    current.resize(static_cast<std::size_t>(length));
    if (current == text) return;

    RECT before{};
    GetWindowRect(label1_, &before);
    MapWindowPoints(nullptr, picture2_, reinterpret_cast<POINT*>(&before), 2);
    SetWindowTextW(label1_, text.c_str());
    SizeLabel1();
    RECT after{};
    GetWindowRect(label1_, &after);
    MapWindowPoints(nullptr, picture2_, reinterpret_cast<POINT*>(&after), 2);
    RECT both{};
    UnionRect(&both, &before, &after);
    // The label is transparent: the skin under the old text must be repainted before the new text.
    RedrawWindow(picture2_, &both, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::SetTrackerEnabled(bool enabled) {
    // Switching a running timer on again must not restart its interval.
    if (!tzd_) return;
    if (enabled && !tzd_->Running()) tzd_->Start(kTzdMs);
    if (!enabled) tzd_->Stop();
}

void MainWindow::SetMainVisible(bool visible) { ShowWindow(form1_.get(), visible ? SW_SHOWNA : SW_HIDE); }

void MainWindow::ShowGreenWarning() {
    HWND form = form1_.get();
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
            if (wp == kTimer1Id) Fire(events_.trackingTick);
            else if (wp == kTzdId) Fire(events_.trackerTick);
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
            if (reinterpret_cast<HWND>(wp) == labelTm_ && openerCursor_) {
                SetCursor(openerCursor_);
                return TRUE;
            }
            return DefWindowProcW(hwnd, msg, wp, lp);
        case WM_LBUTTONDOWN:
            if (hwnd != picture2_) Drag();  // the settings page moves on a press
            return 0;
        case WM_MOUSEMOVE:
            if (hwnd == picture2_ && (wp & MK_LBUTTON)) Drag();  // the main page moves on a held drag
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void MainWindow::OnCommand(int id, int code) {
    if (code == STN_CLICKED || code == BN_CLICKED) {  // both are 0: a click on a hot area or a button
        switch (id) {
            case kLabel2: ShowWindow(form1_.get(), SW_MINIMIZE); break;
            case kLabel3: Fire(events_.exit); break;
            case kLabelTm13: ShowSettingsPage(); break;
            case kCommand1: Save(); break;
            case kCommand2: ShowMainPage(); break;
            default: break;
        }
    }
}

LRESULT MainWindow::OnCtlColorStatic(HDC dc, HWND control) {
    if (control == label1_ || control == label2_ || control == label3_ || control == labelTm_) {
        // Drawn over the skin: no background of their own.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kStatusText);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, (control == label8_ || control == label4_) ? kRedText : GetSysColor(COLOR_BTNTEXT));
    return reinterpret_cast<LRESULT>(faceBrush_);
}

void MainWindow::PaintPanel(HWND panel) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(panel, &ps);
    RECT client;
    GetClientRect(panel, &client);
    if (panel == picture2_) {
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
