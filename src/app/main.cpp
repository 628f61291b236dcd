// QJX.exe: the composition root. It owns the state record, the Win32 platform objects, the pictures the
// locator compares and the windows, wires them together and runs the message loop.
#include <windows.h>
// winbase.h still defines Yield() as an empty macro from 16-bit Windows; it would erase MessagePump::Yield.
#undef Yield
#include <commctrl.h>

#include <vector>

#include "aim/aim_tracker.h"
#include "aim/ball_on_line.h"
#include "aim/live_preview.h"
#include "aim/pick_aim.h"
#include "aim/table_aim.h"
#include "input/hotkeys.h"
#include "input/win32/foreground_watch.h"
#include "input/win32/hotkey_window.h"
#include "input/win32/mouse_hook.h"
#include "platform/win32/cursor.h"
#include "platform/win32/desktop.h"
#include "platform/win32/message_pump.h"
#include "platform/win32/screen_capture.h"
#include "resource.h"
#include "version.h"
#include "core/app_context.h"
#include "core/notices.h"
#include "platform/banded_capture.h"
#include "platform/overlay_free_screen.h"
#include "platform/told_cursor.h"
#include "shell/win32/main_window.h"
#include "shell/win32/overlay.h"
#include "shell/win32/settings_store.h"
#include "shell/win32/single_instance.h"
#include "table/win32/table_learning_host.h"
#include "shell/win32/template_capture.h"
#include "table/win32/template_source.h"
#include "tracking/tracking_tick.h"

namespace {

using namespace qjx;
using namespace qjx::win32;

class Application {
public:
    explicit Application(HINSTANCE instance) : instance_(instance) {}

    int Run(int show) {
        // Window load.
        FillBallRadiusTable(state_);
        LoadTemplates(instance_, IDR_TEMPLATE1, ModuleFolder(instance_), surfaces_);
        learning_.Load(surfaces_);  // learned pictures win over built-in and captured ones
        surfaces_.scaledTables = &scaledTables_;
        platform_.pick = &pick_;
        MainWindow::Events events;
        events.trackingTick = [this] {
            TrackingTick(state_, platform_);
            // Where the keys belong is looked at every tick too: a game found (or gone) while its window is
            // already in front changes it, and a foreground event that never came (Wine raises none; a
            // system may drop one) costs at most one tick. Keys that stay where they are cost nothing.
            ScopeAimHotkeys(context_, main_.Handle());
            learning_.AfterTrackingTick(state_, platform_, overlayFreeScreen_, screen_.ScreenBounds(), overlay_.Handle(),
                                        &overlay_);
            TellLearning(&notices_, learning_.Learning(), state_, surfaces_, main_.TrackerRunning());
            PreviewAfterTracking(state_, platform_, preview_, main_.TrackerRunning());
            BallOnAfterTracking(state_, platform_, main_.TrackerRunning());
            WatchCursorMoves(preview_.atRest && main_.ShotPreview());
        };
        events.trackerTick = [this] {
            TrackerTick(state_, platform_);
            PreviewTick(state_, platform_, preview_);
            BallOnTick(state_, platform_);
            // Only the preview follows the cursor; the ball on only needs the table's rests.
            WatchCursorMoves(preview_.atRest && main_.ShotPreview());
        };
        events.exit = [this] { ExitProgram(); };
        events.displayChanged = [this] { screen_.ForgetScreenBounds(); };
        events.otherGdiObjects = [this] { return overlay_.GdiObjects().Live(); };
        events.keysInGameClicked = [this] { ScopeAimHotkeys(context_, main_.Handle()); };
        events.ballOnClicked = [this] { BallOnClicked(state_, platform_); };
        events.anotherStart = [this](WPARAM request, LPARAM sender) { return OnAnotherStart(request, sender); };
        const MainWindowArt art{IDI_QJX, IDC_SETTINGS_OPENER, IDB_SKIN, L"" QJX_VERSION_TEXT};
        if (!main_.Create(instance_, art, std::move(events))) return 1;
        // The stored options go on before the window shows, so that nobody ever reads the defaults from it.
        main_.RestoreOptions();
        main_.ShowMainPage();
        ShowWindow(main_.Handle(), show);
        UpdateWindow(main_.Handle());
        StartFeatures();

        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Only reached if something posts WM_QUIT; leave the same way as every other exit.
        ExitProgram();
        return 0;
    }

private:
    void StartFeatures() {
        overlay_.Create(instance_);
        // Once, before any copy is read: can the system leave the overlay out of copies? The marker is
        // drawn over a corner of QJX's own window, which has just been shown.
        RECT own{};
        GetWindowRect(main_.Handle(), &own);
        overlay_.VerifyLeftOutOfCopies(screen_, Rect{own.left + 8, own.top + 40, own.left + 24, own.top + 56});
        cursor_.AttachNotices(&notices_);
        main_.StartTrackingTimer();
        OnCursorMoves([](AppContext& ctx, POINT screen) {
            if (ctx.platform.preview)
                PreviewCursorMoved(ctx.state, ctx.platform, *ctx.platform.preview, Point{screen.x, screen.y});
        });
        InstallMouseHook(context_);
        std::vector<int> taken;
        for (const HotkeyDef& key : kAimHotkeys)
            if (!RegisterAimHotkey(context_, main_.Handle(), key.id, key.vk)) taken.push_back(key.vk);
        TellStartup(notices_, state_.MouseHookHandle, taken);
        // Where the keys belong is decided at every foreground change; a watch the system refused leaves
        // them held as they are now.
        foreground_.Start(main_.Handle(), kForegroundChangedMessage);
        ScopeAimHotkeys(context_, main_.Handle());
    }

    // A later start of QJX asks something of this one, which is already running.
    bool OnAnotherStart(WPARAM request, LPARAM sender) {
        if (!FromAnotherStart(sender)) return false;
        switch (static_cast<InstanceRequest>(request)) {
            case InstanceRequest::ComeToFront:
                main_.BringToFront();
                state_.NextMainVisible = kFalse;  // shown now: the next F9 hides it
                return true;
            case InstanceRequest::ForgetLearned:
                learning_.Forget(surfaces_);
                return true;
            case InstanceRequest::EndForAnotherFile:
                // The answer goes first: the later start waits for this process to let go of the lock, not
                // for a reply from a process that is gone.
                ReplyMessage(TRUE);
                ExitProgram();
        }
        return false;
    }

    // Each step is attempted even if the one before failed; then the process ends at once, so no
    // further handler of any window runs.
    [[noreturn]] void ExitProgram() noexcept {
        foreground_.Stop();
        try {
            RemoveMouseHook(state_);
        } catch (...) {
        }
        try {
            UnregisterAimHotkeys(state_, main_.Handle());
        } catch (...) {
        }
        ExitProcess(0);
    }

    HINSTANCE instance_;
    AimState state_;
    Win32Desktop desktop_;
    Win32ScreenCapture screen_;
    Win32MessagePump pump_;
    Win32Cursor cursor_;
    // What QJX moves itself is followed at once too: the hook does not see SetCursorPos on Windows.
    ToldCursor toldCursor_{cursor_, [](Point at) { NoteCursorMove(POINT{at.x, at.y}); }};
    OverlayWindow overlay_;
    SettingsStore store_{kSettingsKey};
    MainWindow main_{store_};
    Surfaces surfaces_;
    TableAim tableAim_;  // the ball map and advice the whole-table choice keeps with an aim
    LivePreview preview_;  // the shot preview's map of the resting table
    BallOnRecord ballOn_;  // the ball on by the rules, from the table's rests and shots
    PickAim pick_;  // the pick's order, stepped by triggers on the cue ball, and the colours' spots
    ForegroundWatch foreground_;  // decides where F2..F9 belong when the keys are only for the game
    TableLearningHost learning_{LearnedTablesFolder()};
    // Pictures of a stretched game window's table: saved captures first, then what the learner has learned.
    ScaledTemplateFiles scaledTables_{ModuleFolder(instance_), &learning_.Scaled()};
    Notices notices_{main_};
    // Every screen read of the core goes through these: none of them sees the overlay's own pixels.
    OverlayFreeScreen overlayFreeScreen_{screen_, desktop_, &overlay_};
    OverlayFreeDesktop overlayFreeDesktop_{desktop_, overlayFreeScreen_};
    // The preview watches the table beside the overlay: plain copies, in bands (Wine copies large blocks slowly).
    BandedCapture plainScreen_{screen_};
    Platform platform_{overlayFreeDesktop_, overlayFreeScreen_, pump_,    toldCursor_,   overlay_,    main_,
                       main_,               surfaces_,          &notices_, &tableAim_, &preview_, &plainScreen_,
                       &ballOn_};
    AppContext context_{state_, platform_};
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
    // Saving a template needs none of the windows, the hook or the hotkeys: it runs on its own and ends.
    if (commandLine && HasCaptureTemplateArgument(commandLine)) return RunTemplateCapture(instance);
    if (commandLine && HasArgument(commandLine, kForgetTablesArgument)) {
        // A running QJX drops what it learned first, so it cannot write those pictures back once they are gone.
        const HWND running = FindRunningMain(0);
        return RunForgetTables(running && AskRunning(running, InstanceRequest::ForgetLearned));
    }
    // One QJX at a time: a later start from this program file brings the running one to the front and ends;
    // one from another file (a newer download) ends the running one and takes its place.
    InstanceLock lock;
    switch (TakeTurn(lock)) {
        case Turn::Run: break;
        case Turn::End: return 0;
        case Turn::CannotTakeOver:
            MessageBoxW(nullptr, kCannotTakeOverText, L"QJX", MB_OK | MB_ICONWARNING);
            return 1;
    }
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    Application app(instance);
    return app.Run(show);
}
