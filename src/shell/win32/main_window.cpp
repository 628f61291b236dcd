#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/stretch.h"
#include "shell/win32/single_instance.h"

namespace qjx::win32 {
namespace {

constexpr const wchar_t* kMainClass = kMainWindowClass;
constexpr wchar_t kPanelClass[] = L"QJX.Panel";
constexpr UINT_PTR kTrackingTimerId = 1;
constexpr UINT_PTR kTrackerTimerId = 2;
constexpr WPARAM kMoveByCaption = 0xF012;  // SC_MOVE | HTCAPTION: the system drags the window
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE, missing from older SDK headers
constexpr COLORREF kRedText = 0x0000FF;
constexpr COLORREF kStatusText = RGB(0xE8, 0xEE, 0xF2);  // light on the dark skin
constexpr COLORREF kNoticeText = RGB(0xFF, 0xC8, 0x57);  // amber: something is out of reach
constexpr COLORREF kVersionText = RGB(0x5E, 0x6B, 0x78);  // the grey of the key reminder beside it
constexpr COLORREF kOpenerText = RGB(0xC3, 0xD0, 0xDC);   // the settings opener's caption, a light grey
constexpr COLORREF kSkinFallback = RGB(0x1B, 0x22, 0x2B);
// The settings page in the skin's colours: its dark ground, the group frames a shade darker, the skin's
// green accent for what is chosen and for the keyboard focus.
constexpr COLORREF kPageBack = kSkinFallback;
constexpr COLORREF kPageTitle = RGB(0x27, 0x32, 0x3F);
constexpr COLORREF kPageTitleLine = RGB(0x0C, 0x11, 0x16);
constexpr COLORREF kGroupBack = RGB(0x15, 0x1C, 0x23);
constexpr COLORREF kGroupLine = RGB(0x2E, 0x3A, 0x47);
constexpr COLORREF kAccent = RGB(0x3D, 0xDC, 0x97);
constexpr COLORREF kInk = kStatusText;
constexpr COLORREF kMuted = RGB(0x7D, 0x8B, 0x99);
constexpr COLORREF kMarkBack = RGB(0x0E, 0x14, 0x19);
constexpr COLORREF kButtonFace = RGB(0x2D, 0x3A, 0x48);
constexpr COLORREF kButtonHot = RGB(0x3A, 0x48, 0x58);
constexpr COLORREF kButtonPressed = RGB(0x1A, 0x23, 0x2C);
constexpr COLORREF kButtonLine = RGB(0x4E, 0x60, 0x73);

// Every control of both pages at its place in the 96-DPI design, parents before their children. A
// panel (the pages and group frames) has no class of its own here.
struct Placement {
    ControlId id;
    ControlId parent;  // 0: the window itself
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;
    UiBox box;
    bool hintFont = false;
};
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP;
constexpr ControlId kWindow = ControlId(0);
constexpr ControlId Id(int id) { return ControlId(id); }
constexpr Placement kLayout[] = {
    // Main page: the skin with the status line and the hot areas (transparent statics that notify).
    {kMainPage, kWindow, nullptr, L"", 0, {0, 0, kMainWidth, kMainHeight}},
    {kStatusLine, kMainPage, L"STATIC", L"状态：", kLabel, {108, 60, 0, 0}},  // sized to its text
    // Wraps at the box's width; a static with SS_NOTIFY takes the mouse, so its tooltip can show.
    {kNoticeLine, kMainPage, L"STATIC", L"", kLabel | SS_NOTIFY,
     {kNoticeBox.left, kNoticeBox.top, kNoticeBox.right - kNoticeBox.left, kNoticeBox.bottom - kNoticeBox.top}},
    {kMinimiseArea, kMainPage, L"STATIC", L"", SS_NOTIFY, {308, 4, 29, 13}},
    {kExitArea, kMainPage, L"STATIC", L"", SS_NOTIFY, {368, 4, 29, 13}},
    {kSettingsOpener, kMainPage, L"STATIC", L"", SS_NOTIFY, {4, 224, 68, 15}},
    // Sized to its text; a static with SS_NOTIFY takes the mouse, for its tooltip and its click.
    {kBallOnLine, kMainPage, L"STATIC", L"", kLabel | SS_NOTIFY, {kBallOnAt.x, kBallOnAt.y, 0, 0}},
    // The skin's captions, in Chinese: its pixel font has none, so they are text in the skin's colours.
    // Without SS_NOTIFY the mouse passes through them, to the opener and the page beneath.
    {kOpenerCaption, kMainPage, L"STATIC", L"设置", SS_LEFT | SS_NOPREFIX, {22, 225, 48, 13}, true},
    {kKeysReminder, kMainPage, L"STATIC", L"F2 瞄准  F3 反弹  F4 清除  F9 隐藏", SS_LEFT | SS_NOPREFIX,
     {100, 225, 196, 13}, true},
    // Right of the key reminder.
    {kVersionLine, kMainPage, L"STATIC", L"", SS_RIGHT | SS_NOPREFIX, {300, 225, 96, 12}, true},
    // Settings page.
    {kSettingsPage, kWindow, nullptr, L"设置", 0, {kSettingsStartLeft, 0, 405, 249}},
    // In the band between the page's caption and the trigger group, clear of every other control.
    {kWholeTableCheck, kSettingsPage, L"BUTTON", L"看全台选袋", kCheck, {36, 36, 110, 16}},
    {kShotPreviewCheck, kSettingsPage, L"BUTTON", L"显示预测线", kCheck, {160, 36, 110, 16}},
    {kBallOnRulesCheck, kSettingsPage, L"BUTTON", L"按规则选球", kCheck, {284, 36, 110, 16}},
    {kTriggerGroup, kSettingsPage, nullptr, L"瞄准方式", 0, {36, 60, 302, 56}},
    {Id(kTriggerButtonFirst + 0), kTriggerGroup, L"BUTTON", L"自动", kRadio | WS_GROUP | WS_TABSTOP, {15, 20, 56, 26}},
    {Id(kTriggerButtonFirst + 1), kTriggerGroup, L"BUTTON", L"右键", kRadio, {85, 20, 56, 26}},
    {Id(kTriggerButtonFirst + 2), kTriggerGroup, L"BUTTON", L"快捷键(F2)", kRadio, {150, 20, 82, 26}},
    {kOtherGroup, kSettingsPage, nullptr, L"其他设置", 0, {36, 124, 230, 119}},
    {kDrawGuidesCheck, kOtherGroup, L"BUTTON", L"显示辅助线", kCheck, {20, 25, 81, 16}},
    {kPlaceCursorCheck, kOtherGroup, L"BUTTON", L"瞄准", kCheck, {120, 25, 53, 16}},
    {kHideHint, kOtherGroup, L"STATIC", L"隐藏瞄准器（按‘F9’隐藏/显示）", kLabel | WS_GROUP, {20, 48, 186, 12}, true},
    {Id(kFineTuneButtonFirst + 0), kOtherGroup, L"BUTTON", L"微调方式1", kRadio | WS_GROUP | WS_TABSTOP,
     {16, 72, 76, 21}},
    {Id(kFineTuneButtonFirst + 1), kOtherGroup, L"BUTTON", L"微调方式2", kRadio, {101, 72, 76, 21}},
    {kFineTuneHint, kOtherGroup, L"STATIC", L"用 F5-F8 替代方向键微调，F3反弹。", kLabel | WS_GROUP, {20, 96, 198, 12},
     true},
    {kSaveButton, kSettingsPage, L"BUTTON", L"保存", BS_PUSHBUTTON | WS_TABSTOP, {280, 136, 57, 29}},
    {kCloseButton, kSettingsPage, L"BUTTON", L"关闭", BS_PUSHBUTTON | WS_TABSTOP, {280, 184, 57, 29}},
    // Under "关闭", right of the other group, in the page's bottom-right corner.
    {kKeysInGameCheck, kSettingsPage, L"BUTTON", L"只在游戏中用热键", kCheck, {272, 222, 128, 16}},
};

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

UINT SystemDpi() {
    WindowDc screen{nullptr};
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? UINT(dpi) : UINT(kDesignDpi);
}

bool IsButton(HWND control) {
    wchar_t cls[16] = {};
    return control && GetClassNameW(control, cls, 16) && lstrcmpiW(cls, L"Button") == 0;
}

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

    scale_ = UiScale(int(SystemDpi()));
    MakeFonts();
    pageBrush_.reset(CreateSolidBrush(kPageBack));
    Made(pageBrush_);
    groupBrush_.reset(CreateSolidBrush(kGroupBack));
    Made(groupBrush_);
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
    const int width = scale_.Px(kMainWidth), height = scale_.Px(kMainHeight);
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;

    // A popup has no border or caption; the minimise box and system menu let the task bar minimise and
    // close it, and WS_EX_APPWINDOW gives it a task-bar button.
    HWND form = CreateWindowExW(WS_EX_APPWINDOW, kMainClass, L"QJX",
                                WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN, left, top, width,
                                height, nullptr, nullptr, instance, this);
    if (!form) return false;
    window_.reset(form);
    anotherStartMessage_ = InstanceMessage();
    AcceptInstanceMessage(form);
    trackingTimer_.emplace(form, kTrackingTimerId);
    trackerTimer_.emplace(form, kTrackerTimerId);
    if (bigIcon_) SendMessageW(form, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    if (smallIcon_) SendMessageW(form, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));

    for (const Placement& p : kLayout) {
        HWND parent = p.parent == kWindow ? form : Control(p.parent);
        const UiBox b = scale_.Box(p.box);
        controls_[p.id] = p.cls ? Child(parent, p.id, p.cls, p.text, p.style, b.x, b.y, b.width, b.height,
                                        p.hintFont ? hintFont_.get() : nullptr)
                                : Panel(parent, p.id, p.text, b.x, b.y, b.width, b.height);
    }
    mainPage_ = Control(kMainPage);
    statusLine_ = Control(kStatusLine);
    noticeLine_ = Control(kNoticeLine);
    minimiseArea_ = Control(kMinimiseArea);
    exitArea_ = Control(kExitArea);
    settingsOpener_ = Control(kSettingsOpener);
    versionLine_ = Control(kVersionLine);
    openerCaption_ = Control(kOpenerCaption);
    keysReminder_ = Control(kKeysReminder);
    if (versionLine_ && art.version) SetWindowTextW(versionLine_, (std::wstring(L"v") + art.version).c_str());
    settingsPage_ = Control(kSettingsPage);
    triggerGroup_ = Control(kTriggerGroup);
    otherGroup_ = Control(kOtherGroup);
    for (int n = 0; n < 3; ++n) triggerButtons_[n] = Control(ControlId(kTriggerButtonFirst + n));
    for (int n = 0; n < 2; ++n) fineTuneButtons_[n] = Control(ControlId(kFineTuneButtonFirst + n));
    drawGuidesCheck_ = Control(kDrawGuidesCheck);
    placeCursorCheck_ = Control(kPlaceCursorCheck);
    hideHint_ = Control(kHideHint);
    fineTuneHint_ = Control(kFineTuneHint);
    saveButton_ = Control(kSaveButton);
    closeButton_ = Control(kCloseButton);
    SizeStatusLine();
    if (noticeLine_) ShowWindow(noticeLine_, SW_HIDE);
    ballOnLine_ = Control(kBallOnLine);
    if (ballOnLine_) ShowWindow(ballOnLine_, SW_HIDE);
    ballOnRulesCheck_ = Control(kBallOnRulesCheck);
    wholeTableCheck_ = Control(kWholeTableCheck);
    shotPreviewCheck_ = Control(kShotPreviewCheck);
    keysInGameCheck_ = Control(kKeysInGameCheck);
    ApplyOptions(OptionValues{});
    // The system DPI is the one at log-on; the window knows its own monitor's once it exists, and takes
    // that monitor's size, still centred.
    const UiScale own(int(WindowDpi(form)));
    if (own.Dpi() != scale_.Dpi()) {
        ApplyScale(own);
        const int w = scale_.Px(kMainWidth), h = scale_.Px(kMainHeight);
        SetWindowPos(form, nullptr, work.left + (work.right - work.left - w) / 2,
                     work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Unowned: Wine does not make a window topmost while it owns a popup, and the warning needs that.
    tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                   instance, nullptr));
    // Long tips (the notice line's advice) wrap at this width; "\r\n" starts a new line.
    if (tooltip_) SendMessageW(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, scale_.Px(360));
    AddTooltip(minimiseArea_, L"最小化");
    AddTooltip(exitArea_, L"退出瞄准器");
    AddTooltip(settingsOpener_, L"打开设置");
    AddTooltip(noticeLine_, L"");
    AddTooltip(ballOnLine_, L"");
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
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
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
bool MainWindow::WholeTable() const { return Checked(wholeTableCheck_); }
bool MainWindow::ShotPreview() const { return Checked(shotPreviewCheck_); }
bool MainWindow::KeysOnlyInGame() const { return Checked(keysInGameCheck_); }
bool MainWindow::BallOnRules() const { return Checked(ballOnRulesCheck_); }

OptionValues MainWindow::CurrentOptions() const {
    // A group with no button selected keeps the initial value, as the store would write it.
    OptionValues v;
    if (Trigger() != TriggerMode::None) v.trigger = Trigger();
    if (FineTune() != FineTuneMode::None) v.fineTune = FineTune();
    v.drawGuides = DrawGuides();
    v.placeCursor = PlaceCursor();
    v.wholeTable = WholeTable();
    v.shotPreview = ShotPreview();
    v.keysOnlyInGame = KeysOnlyInGame();
    v.ballOnRules = BallOnRules();
    return v;
}

void MainWindow::ApplyOptions(const OptionValues& v) {
    // Exactly one button of each group stays selected.
    for (int n = 0; n < 3; ++n) SetChecked(triggerButtons_[n], n == static_cast<int>(v.trigger));
    for (int n = 0; n < 2; ++n) SetChecked(fineTuneButtons_[n], n == static_cast<int>(v.fineTune));
    SetChecked(drawGuidesCheck_, v.drawGuides);
    SetChecked(placeCursorCheck_, v.placeCursor);
    SetChecked(wholeTableCheck_, v.wholeTable);
    SetChecked(shotPreviewCheck_, v.shotPreview);
    SetChecked(keysInGameCheck_, v.keysOnlyInGame);
    SetChecked(ballOnRulesCheck_, v.ballOnRules);
}

void MainWindow::RestoreOptions() { ApplyOptions(qjx::RestoreOptions(store_.Read(), CurrentOptions())); }

void MainWindow::Save() {
    // Every value is written together, from what the controls show now.
    store_.Write(SaveOptions(CurrentOptions()));
    ShowMainPage();
}

// ---- pages -------------------------------------------------------------------------------------------

void MainWindow::PlacePage(HWND page, int designLeft) {
    (page == mainPage_ ? mainPageLeft_ : settingsPageLeft_) = designLeft;
    SetWindowPos(page, nullptr, scale_.Px(designLeft), 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ShowMainPage() {
    PlacePage(settingsPage_, kPageOutLeft);
    PlacePage(mainPage_, 0);
}

void MainWindow::ShowSettingsPage() {
    PlacePage(mainPage_, kPageOutLeft);
    PlacePage(settingsPage_, 0);
}

void MainWindow::Drag() {
    ReleaseCapture();
    SendMessageW(window_.get(), WM_SYSCOMMAND, kMoveByCaption, 0);
}

// ---- scale ---------------------------------------------------------------------------------------------

UINT WindowDpi(HWND window) {
    // Looked up by name: Windows 7 and 8 have no GetDpiForWindow, and the program must still start there.
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto get = user32 ? reinterpret_cast<GetDpiForWindowFn>(
                                  reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")))
                            : nullptr;
    const UINT dpi = get && window ? get(window) : 0;
    return dpi ? dpi : SystemDpi();
}

void MainWindow::MakeFonts() {
    // The new fonts reach every control before the old ones are deleted.
    UniqueFont caption(MakeFont(scale_.Px(int(kCaptionEm))));
    Made(caption);
    UniqueFont hint(MakeFont(scale_.Px(int(kHintCell))));
    Made(hint);
    for (const Placement& p : kLayout) {
        HWND control = Control(p.id);
        if (!control || !p.cls) continue;
        HFONT font = p.hintFont ? hint.get() : caption.get();
        if (font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    Free(font_);
    Free(hintFont_);
    font_ = std::move(caption);
    hintFont_ = std::move(hint);
}

void MainWindow::Layout() {
    for (const Placement& p : kLayout) {
        HWND control = Control(p.id);
        if (!control) continue;
        UiBox design = p.box;
        if (p.id == kMainPage) design.x = mainPageLeft_;
        if (p.id == kSettingsPage) design.x = settingsPageLeft_;
        const UiBox b = scale_.Box(design);
        SetWindowPos(control, nullptr, b.x, b.y, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SizeStatusLine();
    SizeToText(ballOnLine_);
}

void MainWindow::ApplyScale(UiScale scale) {
    if (scale.Dpi() == scale_.Dpi() || !window_) return;
    scale_ = scale;
    MakeFonts();
    Layout();
    Free(scaledSkin_);
    if (tooltip_) SendMessageW(tooltip_.get(), TTM_SETMAXTIPWIDTH, 0, scale_.Px(360));
    RedrawWindow(window_.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- shell -------------------------------------------------------------------------------------------

void MainWindow::SizeStatusLine() { SizeToText(statusLine_); }

void MainWindow::SizeToText(HWND label) {
    if (!label) return;
    const int length = GetWindowTextLengthW(label);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(label, text.data(), length + 1);
    SIZE size{0, 0};
    if (WindowDc dc{label}) {
        HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT);
        Selection selected(dc.get(), font);
        GetTextExtentPoint32W(dc.get(), text.c_str(), length, &size);
    }
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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

void MainWindow::SetLine(HWND line, const std::wstring& text, const std::wstring& tooltip,
                         std::wstring& shownTooltip, bool sizedToText) {
    if (!line) return;
    const int length = GetWindowTextLengthW(line);
    std::wstring current(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(line, current.data(), length + 1);
    current.resize(static_cast<std::size_t>(length));
    if (current != text) {
        RECT before{};
        GetWindowRect(line, &before);
        MapWindowPoints(nullptr, mainPage_, reinterpret_cast<POINT*>(&before), 2);
        SetWindowTextW(line, text.c_str());
        if (sizedToText) SizeToText(line);
        ShowWindow(line, text.empty() ? SW_HIDE : SW_SHOWNA);
        RepaintUnder(line, before);
    }
    if (tooltip != shownTooltip) {
        shownTooltip = tooltip;
        SetTooltip(line, shownTooltip);
    }
}

void MainWindow::SetNotice(const std::wstring& text, const std::wstring& tooltip) {
    SetLine(noticeLine_, text, tooltip, noticeTooltip_, false);
}

void MainWindow::SetBallOn(const std::wstring& text, const std::wstring& tooltip) {
    SetLine(ballOnLine_, text, tooltip, ballOnTooltip_, true);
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
    if (which == 2) return trackingTicks_;
    if (which == 3) return trackerTicks_;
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
            if (wp == kTrackingTimerId) {
                ++trackingTicks_;
                Fire(events_.trackingTick);
            } else if (wp == kTrackerTimerId) {
                ++trackerTicks_;
                Fire(events_.trackerTick);
            }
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
        case kGetDpiScaledSize: {
            // Asked before a move to another density (Windows 10 1703 and later): the window's size there
            // is its design's, rounded as its pages are, not the system's proportional guess.
            const UiScale next(static_cast<int>(wp));
            auto* size = reinterpret_cast<SIZE*>(lp);
            if (!size) return FALSE;
            size->cx = next.Px(kMainWidth);
            size->cy = next.Px(kMainHeight);
            return TRUE;
        }
        case WM_DPICHANGED: {
            // Moved to a monitor of another density (never sent by Wine): the system suggests the window's
            // new rectangle, which keeps it under the cursor while it is dragged across.
            ApplyScale(UiScale(int(LOWORD(wp))));
            const RECT* suggested = reinterpret_cast<const RECT*>(lp);
            if (suggested)
                SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DISPLAYCHANGE:  // sent to every top-level window, shown or not
            Fire(events_.displayChanged);
            return 0;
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
        case WM_CTLCOLORBTN:
            return OnCtlColorButton(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lp);
            if (header && header->code == NM_CUSTOMDRAW && IsButton(header->hwndFrom))
                return OnCustomDraw(*reinterpret_cast<NMCUSTOMDRAW*>(lp));
            return DefWindowProcW(hwnd, msg, wp, lp);
        }
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(wp) == settingsOpener_ && openerCursor_) {
                SetCursor(openerCursor_);
                return TRUE;
            }
            if (reinterpret_cast<HWND>(wp) == ballOnLine_ && ballOnLine_) {
                SetCursor(LoadCursorW(nullptr, IDC_HAND));  // a line that does something when clicked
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
    // A quick second click on the line is a double click to the system, and still a click to the player.
    if (id == kBallOnLine && code == STN_DBLCLK) code = STN_CLICKED;
    if (code == STN_CLICKED || code == BN_CLICKED) {  // both are 0: a click on a hot area or a button
        switch (id) {
            case kMinimiseArea: ShowWindow(window_.get(), SW_MINIMIZE); break;
            case kExitArea: Fire(events_.exit); break;
            case kSettingsOpener: ShowSettingsPage(); break;
            case kSaveButton: Save(); break;
            case kCloseButton: ShowMainPage(); break;
            case kKeysInGameCheck: Fire(events_.keysInGameClicked); break;
            case kBallOnLine: Fire(events_.ballOnClicked); break;
            default: break;
        }
    }
}

HBRUSH MainWindow::BackgroundOf(HWND parent) const {
    return parent == settingsPage_ ? pageBrush_.get() : groupBrush_.get();
}

LRESULT MainWindow::OnCtlColorStatic(HDC dc, HWND control) {
    if (control == statusLine_ || control == noticeLine_ || control == minimiseArea_ || control == exitArea_ ||
        control == settingsOpener_ || control == versionLine_ || control == ballOnLine_ || control == openerCaption_ ||
        control == keysReminder_) {
        // Drawn over the skin: no background of their own.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, control == noticeLine_                                 ? kNoticeText
                         : control == versionLine_ || control == keysReminder_ ? kVersionText
                         : control == ballOnLine_                              ? kAccent
                         : control == openerCaption_                           ? kOpenerText
                                                                               : kStatusText);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    // The hint lines, and the option buttons and check boxes where no custom drawing reaches them (common
    // controls before version 6 colour them through this message).
    HWND parent = GetParent(control);
    SetBkColor(dc, parent == settingsPage_ ? kPageBack : kGroupBack);
    SetTextColor(dc, (control == hideHint_ || control == fineTuneHint_) ? kRedText : kInk);
    return reinterpret_cast<LRESULT>(BackgroundOf(parent));
}

LRESULT MainWindow::OnCtlColorButton(HDC dc, HWND control) {
    HWND parent = GetParent(control);
    SetBkColor(dc, parent == settingsPage_ ? kPageBack : kGroupBack);
    SetTextColor(dc, kInk);
    return reinterpret_cast<LRESULT>(BackgroundOf(parent));
}

LRESULT MainWindow::OnCustomDraw(NMCUSTOMDRAW& draw) {
    // The control stays a real button (its check state, its group, its text for a screen reader); only
    // its picture is ours, drawn whole before the system would draw its own.
    if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
    DrawButton(draw);
    return CDRF_SKIPDEFAULT;
}

namespace {

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    // ETO_OPAQUE fills with the background colour: no brush to make and free.
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

enum class ButtonKind { Push, Check, Radio };

ButtonKind KindOf(HWND button) {
    switch (GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return ButtonKind::Check;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return ButtonKind::Radio;
        default: return ButtonKind::Push;
    }
}

}  // namespace

void MainWindow::DrawButton(const NMCUSTOMDRAW& draw) {
    HDC dc = draw.hdc;
    HWND button = draw.hdr.hwndFrom;
    const ButtonKind kind = KindOf(button);
    const bool pressed = (draw.uItemState & CDIS_SELECTED) != 0;
    const bool hot = (draw.uItemState & CDIS_HOT) != 0;
    const bool focused = (draw.uItemState & CDIS_FOCUS) != 0;
    const bool disabled = (draw.uItemState & CDIS_DISABLED) != 0 || !IsWindowEnabled(button);
    const int one = std::max(1, scale_.Px(1));
    // Every pen and brush of the picture, made here and freed when it is drawn.
    auto pen = [&](COLORREF colour, int width, int style = PS_SOLID) {
        UniquePen made(CreatePen(style, width, colour));
        Made(made);
        return made;
    };
    auto brush = [&](COLORREF colour) {
        UniqueBrush made(CreateSolidBrush(colour));
        Made(made);
        return made;
    };
    auto shape = [&](UniquePen outline, UniqueBrush inside, auto draw) {
        {
            Selection p(dc, outline ? static_cast<HGDIOBJ>(outline.get()) : GetStockObject(NULL_PEN));
            Selection b(dc, inside ? static_cast<HGDIOBJ>(inside.get()) : GetStockObject(NULL_BRUSH));
            draw();
        }
        Free(outline);
        Free(inside);
    };

    wchar_t text[128] = {};
    GetWindowTextW(button, text, 128);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0));
    Selection selectedFont(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    FillSolid(dc, draw.rc, GetParent(button) == settingsPage_ ? kPageBack : kGroupBack);
    RECT label = draw.rc;

    if (kind == ButtonKind::Push) {
        // A rounded face, lighter under the mouse, darker with its caption a pixel lower while pressed;
        // an accent edge where the keyboard is.
        const RECT& r = draw.rc;
        const int edge = focused ? std::max(2, scale_.Px(2)) : one, inset = edge / 2;
        shape(pen(focused ? kAccent : kButtonLine, edge), brush(pressed ? kButtonPressed : hot ? kButtonHot : kButtonFace),
              [&] {
                  RoundRect(dc, r.left + inset, r.top + inset, r.right - inset + (edge > 1 ? 1 : 0),
                            r.bottom - inset + (edge > 1 ? 1 : 0), scale_.Px(6), scale_.Px(6));
              });
        if (pressed) OffsetRect(&label, one, one);
    } else {
        // The mark at the left: a box or a ring, filled with the accent when chosen.
        const int size = scale_.Px(13);
        const int top = draw.rc.top + (draw.rc.bottom - draw.rc.top - size) / 2;
        const RECT m{draw.rc.left + one, top, draw.rc.left + one + size, top + size};
        const LRESULT state = SendMessageW(button, BM_GETCHECK, 0, 0);
        const COLORREF chosen = disabled ? kMuted : kAccent;
        const COLORREF line = disabled ? kGroupLine : (hot || pressed || focused) ? kAccent : kMuted;
        const COLORREF ground = pressed ? kButtonPressed : kMarkBack;
        if (kind == ButtonKind::Radio) {
            shape(pen(line, one), brush(ground), [&] { Ellipse(dc, m.left, m.top, m.right, m.bottom); });
            const int in = scale_.Px(3);
            if (state == BST_CHECKED)
                shape(UniquePen{}, brush(chosen),
                      [&] { Ellipse(dc, m.left + in, m.top + in, m.right - in + 1, m.bottom - in + 1); });
        } else {
            shape(pen(line, one), brush(state == BST_CHECKED ? chosen : ground),
                  [&] { RoundRect(dc, m.left, m.top, m.right, m.bottom, scale_.Px(4), scale_.Px(4)); });
            if (state == BST_CHECKED) {
                // A tick in the dark ink on the accent.
                const POINT tick[] = {{m.left + size * 3 / 13, m.top + size * 7 / 13},
                                      {m.left + size * 5 / 13, m.top + size * 9 / 13},
                                      {m.left + size * 10 / 13, m.top + size * 4 / 13}};
                shape(pen(kMarkBack, std::max(2, scale_.Px(2))), UniqueBrush{}, [&] { Polyline(dc, tick, 3); });
            } else if (state == BST_INDETERMINATE) {
                FillSolid(dc, RECT{m.left + size / 4, m.top + size / 2 - one, m.right - size / 4, m.top + size / 2 + one},
                          chosen);
            }
        }
        label.left = m.right + scale_.Px(4);
    }

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, disabled ? kMuted : kInk);
    const UINT format =
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (kind == ButtonKind::Push ? DT_CENTER : DT_LEFT);
    DrawTextW(dc, text, -1, &label, format);
    if (kind != ButtonKind::Push && focused) {
        // The keyboard focus on an option or a box: a dotted accent frame round its caption.
        RECT measured = label;
        DrawTextW(dc, text, -1, &measured, format | DT_CALCRECT);
        const LONG height = measured.bottom - measured.top;
        const LONG textTop = std::max(label.top + (label.bottom - label.top - height) / 2, draw.rc.top);
        const RECT frame{measured.left - one, textTop, std::min(measured.right + one, draw.rc.right),
                         std::min(textTop + height, draw.rc.bottom)};
        shape(pen(kAccent, 1, PS_DOT), UniqueBrush{},
              [&] { Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom); });
    }
}

void MainWindow::PaintSkin(HDC dc, const RECT& client) {
    bool drawn = false;
    if (skin_) {
        UniqueMemoryDc memory(CreateCompatibleDC(dc));
        Made(memory);
        if (memory) {
            if (scale_.Unscaled()) {
                Selection selected(memory.get(), skin_.get());
                drawn = selected &&
                        BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY) != FALSE;
            } else {
                // The skin is drawn for 96 DPI: stretched once per scale and kept. A whole multiple doubles
                // its pixels and stays sharp; any other is smoothed, so no line comes out of uneven width.
                if (!scaledSkin_) {
                    scaledSkin_ = StretchedCopy(dc, skin_.get(), scale_.Px(kMainWidth), scale_.Px(kMainHeight),
                                                scale_.WholeMultiple() ? COLORONCOLOR : HALFTONE);
                    Made(scaledSkin_);
                }
                if (scaledSkin_) {
                    Selection selected(memory.get(), scaledSkin_.get());
                    drawn = selected &&
                            BitBlt(dc, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY) != FALSE;
                }
            }
        }
        Free(memory);
    }
    if (!drawn) FillSolid(dc, client, kSkinFallback);
}

void MainWindow::PaintFrame(HWND panel, HDC dc, const RECT& client) {
    wchar_t caption[64] = {};
    GetWindowTextW(panel, caption, 64);
    const int length = lstrlenW(caption);
    HGDIOBJ font = font_ ? static_cast<HGDIOBJ>(font_.get()) : GetStockObject(DEFAULT_GUI_FONT);
    Selection selected(dc, font);
    SIZE text{0, 0};
    GetTextExtentPoint32W(dc, caption, length, &text);
    SetBkMode(dc, TRANSPARENT);
    const int one = std::max(1, scale_.Px(1));

    if (panel == settingsPage_) {
        // The page: the skin's dark ground under a title band like the main page's, its caption in it.
        FillSolid(dc, client, kPageBack);
        const int band = scale_.Px(22);
        FillSolid(dc, RECT{0, 0, client.right, band}, kPageTitle);
        FillSolid(dc, RECT{0, band, client.right, band + one}, kPageTitleLine);
        FillSolid(dc, RECT{scale_.Px(8), scale_.Px(6), scale_.Px(8) + scale_.Px(3), band - scale_.Px(6)}, kAccent);
        SetTextColor(dc, kInk);
        ExtTextOutW(dc, scale_.Px(16), (band - text.cy) / 2, 0, nullptr, caption, UINT(length), nullptr);
        return;
    }
    // A group frame: a darker rounded box, the caption in the accent cut into its top edge.
    FillSolid(dc, client, kPageBack);
    UniquePen outline(CreatePen(PS_SOLID, one, kGroupLine));
    Made(outline);
    {
        Selection p(dc, outline.get());
        Selection b(dc, groupBrush_ ? static_cast<HGDIOBJ>(groupBrush_.get()) : GetStockObject(BLACK_BRUSH));
        RoundRect(dc, 0, text.cy / 2, client.right, client.bottom, scale_.Px(8), scale_.Px(8));
    }
    Free(outline);
    if (length) {
        const RECT gap{scale_.Px(8), 0, scale_.Px(8) + text.cx + scale_.Px(4), text.cy};
        FillSolid(dc, gap, kPageBack);
        FillSolid(dc, RECT{gap.left, text.cy / 2, gap.right, text.cy}, kGroupBack);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kAccent);
        ExtTextOutW(dc, scale_.Px(10), 0, 0, nullptr, caption, UINT(length), nullptr);
    }
}

void MainWindow::PaintPanel(HWND panel) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(panel, &ps);
    RECT client;
    GetClientRect(panel, &client);
    if (panel == mainPage_)
        PaintSkin(dc, client);
    else
        PaintFrame(panel, dc, client);
    EndPaint(panel, &ps);
}

}  // namespace qjx::win32
