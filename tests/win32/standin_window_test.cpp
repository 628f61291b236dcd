#include "standin/app/standin_window.h"

#include <gtest/gtest.h>

#include "win32_pump.h"
#include "platform/win32/screen_capture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "standin/render/play_script.h"
#include "standin/render/table_render.h"

namespace qjx::standin::win32 {
namespace {

using qjx::win32::UniqueHandle;
using qjx::test::Pump;

// Goes to the shared helper, which handles this thread's messages while it waits. Windows hosted
// by the test need that: a plain sleep would leave them unpainted. The limit is 5 s unless a
// caller gives another.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
    return qjx::test::WaitFor(done, milliseconds);
}

// What the screen shows in `r`, as 0x00BBGGRR, read the way the locator reads it.
Image CaptureScreen(const RECT& r) {
    // Right and bottom are exclusive, as in any RECT: {400, 30, 401, 31} is a single pixel, found
    // at (0, 0) of the picture.
    Image out;
    qjx::win32::Win32ScreenCapture().Capture(Rect{r.left, r.top, r.right, r.bottom}, out);
    return out;
}

// Counts the pixels where the window's screen rectangle differs from `expected`; names the first.
std::size_t Differences(HWND window, const Image& expected, std::string* first = nullptr) {
    RECT r{};
    GetWindowRect(window, &r);
    const Image seen = CaptureScreen(r);
    // A wrong size gives the largest std::size_t, so it can't pass for "no differences". `first`
    // is left as it was in that case.
    if (seen.width != expected.width || seen.height != expected.height) return std::size_t(-1);
    std::size_t count = 0;
    for (int y = 0; y < seen.height; ++y)
        for (int x = 0; x < seen.width; ++x)
            if (seen.At(x, y) != expected.At(x, y)) {
                // The count goes up at every difference, but the text is made for the first one
                // only, in rows from the top. Two full-length ints and two eight-digit colours
                // still fit in 96 characters.
                if (count++ == 0 && first) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "first at %d,%d: 0x%06X instead of 0x%06X", x, y,
                                  unsigned(seen.At(x, y)), unsigned(expected.At(x, y)));
                    *first = buf;
                }
            }
    return count;
}

// Looks again until nothing differs, since painting reaches the screen some time after the call
// that asked for it. `first` keeps the text of the last look that found a differing pixel, even
// after a later match, so it means something only when this returns false.
bool ShowsExactly(HWND window, const Image& expected, std::string* first) {
    return WaitFor([&] { return Differences(window, expected, first) == 0; });
}

std::wstring TitleOf(HWND window) {
    wchar_t buf[256] = {};
    GetWindowTextW(window, buf, 256);
    return buf;
}

// In screen coordinates; all zeros if the window no longer exists.
RECT RectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Reads the same words as the command line. ApplyTokens answers with something true when it
// refuses, hence EXPECT_FALSE; a refusal fails the test but the options are still returned.
LaunchOptions Options(const char* text) {
    LaunchOptions o;
    EXPECT_FALSE(ApplyTokens(SplitTokens(text), o)) << text;
    return o;
}

TEST(StandinWindow, ShowsTheRenderExactlyWithTheGameTitle) {
    const char* scenes[] = {
        "--kind 1 --at 30,40 --ball 200,200 --ball 400,240,0x0000FF",
        "--kind 2 --at 0,0 --ball 513,300",
        "--kind 3 --at 100,70 --cloth nongreen --ball 60,85",
        "--kind 4 --at 12,34 --ball 300,300 --ball 332,300",
        "--kind 4 --at 12,34 --cloth unknown",
    };
    for (const char* text : scenes) {
        const LaunchOptions o = Options(text);
        auto game = StandinGame::Create(GetModuleHandleW(nullptr), o, false);
        ASSERT_TRUE(game) << text;
        const Image expected = RenderTable(o.scene);
        EXPECT_EQ(TitleOf(game->Window()), std::wstring(kGameTitle));
        const RECT r = RectOf(game->Window());
        EXPECT_EQ(r.left, o.at->x) << text;
        EXPECT_EQ(r.top, o.at->y) << text;
        EXPECT_EQ(r.right - r.left, expected.width) << text;
        EXPECT_EQ(r.bottom - r.top, expected.height) << text;
        std::string first;
        EXPECT_TRUE(ShowsExactly(game->Window(), expected, &first)) << text << ": " << first;
        // WS_CAPTION is itself two bits, WS_BORDER and WS_DLGFRAME, so a thin border alone would
        // fail here as well.
        EXPECT_EQ(GetWindowLongPtrW(game->Window(), GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME), 0) << "borderless";
        EXPECT_NE(GetForegroundWindow(), game->Window()) << "took the focus";
    }
}

// Kinds 1 and 3 are both 800 x 600 unscaled, so at 1.25 each must be 1000 x 750. Changing the kind
// therefore leaves the size as it is, unless the scale is lost.
TEST(StandinWindow, AScaledWindowShowsTheStretchedPictureAndKeepsItsScale) {
    const LaunchOptions o = Options("--kind 3 --at 10,20 --scale 1.25 --ball 300,200");
    auto game = StandinGame::Create(GetModuleHandleW(nullptr), o, false);
    ASSERT_TRUE(game);
    RECT r = RectOf(game->Window());
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_EQ(r.bottom - r.top, 750);
    std::string first;
    EXPECT_TRUE(ShowsExactly(game->Window(), RenderStretched(o.scene, 125), &first)) << first;

    // A scene line keeps the stretch.
    std::string line = "--kind 1 --ball 400,300";
    // The length leaves out the closing zero, so the receiver has to go by cbData. SendMessageW
    // returns after the window has dealt with the line, so the buffer in `line` lives long enough.
    COPYDATASTRUCT cd{kSceneLineTag, DWORD(line.size()), line.data()};
    EXPECT_EQ(SendMessageW(game->Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)), TRUE);
    r = RectOf(game->Window());
    EXPECT_EQ(r.right - r.left, 1000);
    EXPECT_EQ(r.bottom - r.top, 750);
    // The expected picture comes from the scene the game now holds; this step is about the
    // stretch, not about how the line was read.
    EXPECT_TRUE(ShowsExactly(game->Window(), RenderStretched(game->CurrentScene(), 125), &first)) << first;
}

TEST(StandinWindow, ASceneLineRepaintsAndResizesInPlace) {
    const LaunchOptions o = Options("--kind 1 --at 20,30 --ball 100,100");
    auto game = StandinGame::Create(GetModuleHandleW(nullptr), o, false);
    ASSERT_TRUE(game);
    std::string first;
    ASSERT_TRUE(ShowsExactly(game->Window(), RenderTable(o.scene), &first)) << first;

    // No --at in this line, so the window must stay at 20,30 while kind 2 makes it grow to 1024 x
    // 768. The ball at 100,100 goes: a line's balls replace the old ones rather than join them.
    std::string line = "--kind 2 --ball 600,400";
    COPYDATASTRUCT cd{kSceneLineTag, DWORD(line.size()), line.data()};
    EXPECT_EQ(SendMessageW(game->Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)), TRUE);
    Scene expected{2, Cloth::Green, std::nullopt, {{600, 400, std::nullopt}}};
    EXPECT_EQ(game->CurrentScene(), expected);
    RECT r = RectOf(game->Window());
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 1024);
    EXPECT_EQ(r.bottom - r.top, 768);
    EXPECT_TRUE(ShowsExactly(game->Window(), RenderTable(expected), &first)) << first;

    // The good ball stands before the bad kind on purpose. If the line were applied word by word,
    // the ball at 1,1 would be left behind after the refusal.
    line = "--ball 1,1 --kind 7";
    cd = COPYDATASTRUCT{kSceneLineTag, DWORD(line.size()), line.data()};
    EXPECT_EQ(SendMessageW(game->Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)), FALSE);
    EXPECT_EQ(game->CurrentScene(), expected) << "a refused line changes nothing";
    // The text sent with this tag would be accepted on its own, so the refusal can come only from
    // the tag. Pointer and length are set again because `line` went from 19 characters to 10.
    cd.dwData = 0;  // not ours
    line = "--ball 5,5";
    cd.lpData = line.data();
    cd.cbData = DWORD(line.size());
    EXPECT_EQ(SendMessageW(game->Window(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)), FALSE);

    // A false result means the line was taken. It names neither kind nor cloth, and both stay as
    // they were: the expected scene is still kind 2 on green, with just its balls replaced.
    EXPECT_FALSE(game->ApplyLine("--at 60,70 --ball 200,200"));
    r = RectOf(game->Window());
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 70);
    expected.balls = {{200, 200, std::nullopt}};
    EXPECT_TRUE(ShowsExactly(game->Window(), RenderTable(expected), &first)) << first;
}

// WM_CLOSE is sent, not posted, so the window is already gone when the next line looks. The game
// object outlives it and must give up its handle, or later calls would use a dead one.
TEST(StandinWindow, ClosingDestroysTheWindowOnly) {
    auto game = StandinGame::Create(GetModuleHandleW(nullptr), Options("--at 10,10"), false);
    ASSERT_TRUE(game);
    const HWND window = game->Window();
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(game->Window(), nullptr);
    // Looks for WM_QUIT alone and leaves it in the queue. One posted here would end the message
    // loop of whatever runs next on this thread.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) << "a hosted game must not quit the host";
}

// standin.exe launched as a separate process, as the game would be.
class StandinProcess {
public:
    // Expects standin.exe in the folder of the test program. CreateProcessW may write into the
    // command line, so it gets the string's own buffer. If the launch fails, process_ stays empty
    // and Started() says so.
    explicit StandinProcess(const std::wstring& args) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring exe = path;
        exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"standin.exe";
        std::wstring command = L"\"" + exe + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            process_.reset(pi.hProcess);
            CloseHandle(pi.hThread);
            pid_ = pi.dwProcessId;
        }
    }
    ~StandinProcess() {
        if (!process_) return;
        for (HWND w : Windows()) PostMessageW(w, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.get(), 5000) != WAIT_OBJECT_0) TerminateProcess(process_.get(), 9);
    }
    bool Started() const { return bool(process_); }
    HANDLE Process() const { return process_.get(); }

    // The process's top-level windows in the platform's enumeration order.
    std::vector<HWND> Windows() const {
        struct Search {
            DWORD pid;
            std::vector<HWND> found;
        } search{pid_, {}};
        // A lambda without captures is needed to serve as a system callback, so the search travels
        // through the LPARAM. Hidden windows are listed too, and returning TRUE keeps the
        // enumeration going to the end.
        EnumWindows(
            [](HWND w, LPARAM lp) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == s->pid) s->found.push_back(w);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    HWND WindowTitled(const std::wstring& title) const {
        for (HWND w : Windows())
            if (TitleOf(w) == title) return w;
        return nullptr;
    }
    // Null means that the last look found no window of that title. Being visible is part of the
    // wait, not of the result: after 10 s the window is returned even if it is still hidden.
    HWND WaitForWindow(const std::wstring& title) const {
        HWND found = nullptr;
        WaitFor([&] { return (found = WindowTitled(title)) != nullptr && IsWindowVisible(found); }, 10000);
        return found;
    }

private:
    // While this handle is open, the system gives the process's id to no other process, so pid_
    // can't come to mean a stranger's windows.
    UniqueHandle process_;
    DWORD pid_ = 0;
};

// For runs that do one thing and end, such as --send and --reload. The two failure values are huge
// as DWORDs and can't be mistaken for the exit codes 0, 1 and 3 the tests look for. A run that
// hangs is ended when `p` goes out of scope.
DWORD RunToEnd(const std::wstring& args) {
    StandinProcess p(args);
    if (!p.Started()) return DWORD(-1);
    if (WaitForSingleObject(p.Process(), 10000) != WAIT_OBJECT_0) return DWORD(-2);
    DWORD code = 0;
    GetExitCodeProcess(p.Process(), &code);
    return code;
}

TEST(StandinProgram, ShowsTheSceneTakesLinesAndExitsOnClose) {
    StandinProcess game(L"--kind 2 --at 50,60 --ball 300,300 --aux");
    ASSERT_TRUE(game.Started());
    const HWND window = game.WaitForWindow(kGameTitle);
    ASSERT_TRUE(window);
    const RECT r = RectOf(window);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right, 50 + 1024);
    EXPECT_EQ(r.bottom, 60 + 768);
    std::string first;
    EXPECT_TRUE(ShowsExactly(window, RenderTable(Scene{2, Cloth::Green, std::nullopt, {{300, 300, std::nullopt}}}),
                             &first))
        << first;

    // The hidden auxiliary window comes first in the enumeration, the table window after it.
    const std::vector<HWND> windows = game.Windows();
    const HWND aux = game.WindowTitled(kAuxTitle);
    ASSERT_TRUE(aux);
    EXPECT_FALSE(IsWindowVisible(aux));
    const auto auxAt = std::find(windows.begin(), windows.end(), aux);
    const auto gameAt = std::find(windows.begin(), windows.end(), window);
    EXPECT_LT(auxAt - windows.begin(), gameAt - windows.begin());

    // A second standin.exe passes the line to the running one and reports by its exit code: 0
    // taken, 1 refused, 3 nobody there to take it.
    EXPECT_EQ(RunToEnd(L"--send --kind 1 --ball 400,300,0x00FFFF"), 0u);
    EXPECT_TRUE(ShowsExactly(window, RenderTable(Scene{1, Cloth::Green, std::nullopt, {{400, 300, 0x00FFFF}}}),
                             &first))
        << first;
    EXPECT_EQ(RunToEnd(L"--send --kind 9"), 1u) << "a refused line";

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(WaitForSingleObject(game.Process(), 5000), WAIT_OBJECT_0);
    // Starts at 1 so that a failed query can't look like a clean exit.
    DWORD code = 1;
    GetExitCodeProcess(game.Process(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(RunToEnd(L"--send --ball 1,1"), 3u) << "no stand-in running";
}

TEST(StandinProgram, ReReadsItsSceneFile) {
    wchar_t dir[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, dir);
    const std::wstring file = std::wstring(dir) + L"standin_scene_test.txt";
    auto write = [&](const char* text) {
        UniqueHandle h(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        WriteFile(h.get(), text, DWORD(std::strlen(text)), &written, nullptr);
    };
    write("# a pool table\n--kind 3\n--ball 200,200\n");
    // The path is quoted since the temp folder may have spaces in it. The position comes from the
    // command line here and the scene from the file.
    StandinProcess game(L"--at 5,6 --scene \"" + file + L"\"");
    const HWND window = game.WaitForWindow(kGameTitle);
    ASSERT_TRUE(window);
    std::string first;
    EXPECT_TRUE(ShowsExactly(window, RenderTable(Scene{3, Cloth::Green, std::nullopt, {{200, 200, std::nullopt}}}),
                             &first))
        << first;
    write("--kind 3 --cloth nongreen\n--ball 250,220 --ball 300,220\n");
    // Sending waits for the other process to answer, so 1 means that the file has been read and
    // accepted before the picture is checked.
    EXPECT_EQ(SendMessageW(window, kReloadSceneMessage, 0, 0), 1);
    const Scene next{3, Cloth::NonGreen, std::nullopt, {{250, 220, std::nullopt}, {300, 220, std::nullopt}}};
    EXPECT_TRUE(ShowsExactly(window, RenderTable(next), &first)) << first;

    // The file may carry --at as well: the window moves to 15,16, away from where the command line
    // put it.
    write("--kind 1 --ball 100,100 --at 15,16\n");
    EXPECT_EQ(RunToEnd(L"--reload"), 0u);
    const RECT r = RectOf(window);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 16);
    EXPECT_TRUE(ShowsExactly(window, RenderTable(Scene{1, Cloth::Green, std::nullopt, {{100, 100, std::nullopt}}}),
                             &first))
        << first;
    write("--kind 1 --bogus\n");
    EXPECT_EQ(RunToEnd(L"--reload"), 1u) << "a broken file is refused";
    DeleteFileW(file.c_str());
}

TEST(StandinProgram, StartsMinimised) {
    StandinProcess game(L"--kind 1 --at 100,100 --minimized");
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = game.WindowTitled(kGameTitle)) != nullptr; }, 10000));
    EXPECT_TRUE(WaitFor([&] { return IsIconic(window) != FALSE; }));
    // Windows parks minimised windows at -32000; the tracker relies on it. The stand-in moves itself
    // there just after it is minimised, so wait for it rather than race it.
    EXPECT_TRUE(WaitFor([&] { return RectOf(window).left == -32000; })) << RectOf(window).left;
    // Restores without taking the focus. The window has to come back to its --at position, so the
    // parked place must not have replaced the remembered one.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(WaitFor([&] { return RectOf(window).left == 100; }));
}

TEST(StandinProgram, ABlockerCoversTheGamesCorner) {
    StandinProcess game(L"--kind 1 --at 0,0");
    const HWND window = game.WaitForWindow(kGameTitle);
    ASSERT_TRUE(window);
    StandinProcess blocker(L"--blocker 0,0,200,100");
    const HWND cover = blocker.WaitForWindow(kBlockerTitle);
    ASSERT_TRUE(cover);
    const RECT r = RectOf(cover);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 100);
    // Every pixel of the blocker's 200 x 100 area must have its colour. This is waited for, as the
    // blocker may be visible before it has painted.
    EXPECT_TRUE(WaitFor([&] {
        const Image seen = CaptureScreen(RECT{0, 0, 200, 100});
        return std::all_of(seen.pixels.begin(), seen.pixels.end(), [](Colour c) { return c == kBlockerColour; });
    })) << "the blocker is one flat colour over the game's frame";
    // x = 400 lies beyond the blocker's right edge at 200 but inside the 800-wide game, where kind
    // 1's own colour must still show.
    const Image rest = CaptureScreen(RECT{400, 30, 401, 31});
    EXPECT_EQ(rest.At(0, 0), kKindColours[1]) << "the rest of the game stays visible";
}

}  // namespace
}  // namespace qjx::standin::win32

namespace qjx::standin::win32 {
namespace {

// The scripted game in the window: the scene of each moment with the cue line towards the cursor, every
// step written to the play log, and a scene line that ends the play.
TEST(StandinWindow, PlayShowsTheScriptsScenesWithTheCueLineAndLogsThem) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring log = std::wstring(temp) + L"qjx-play-" + std::to_wstring(GetCurrentProcessId()) + L".log";
    // A log left by an earlier process with the same id could otherwise put its lines before this
    // run's step 0.
    DeleteFileW(log.c_str());
    LaunchOptions o = Options("--kind 3 --at 20,30 --play 5 --step-ms 400");
    o.playLog = ToUtf8(log);
    // Set before the game starts so that its first scene already points there. With the window at
    // 20,30, the screen point 600,500 is 580,470 on the table.
    SetCursorPos(600, 500);
    auto game = StandinGame::Create(GetModuleHandleW(nullptr), o, false);
    ASSERT_TRUE(game);
    std::vector<Scene> shown;
    // Three scenes take two steps, 0.8 s; a loaded machine may take longer, which is waited for, not timed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20000);
    while (shown.size() < 3 && std::chrono::steady_clock::now() < end) {
        // Looks about eight times in each 400 ms step, so a step is hard to miss. A scene is noted
        // only when it differs from the one before.
        qjx::test::PumpFor(50);
        if (shown.empty() || !(shown.back() == game->CurrentScene())) shown.push_back(game->CurrentScene());
    }
    ASSERT_GE(shown.size(), 3u) << "the balls moved on every step";
    for (const Scene& s : shown) {
        ASSERT_TRUE(s.cueTarget);
        EXPECT_EQ(*s.cueTarget, (Point{580, 470})) << "the cue line points at the cursor";
        bool scripted = false;
        // Any of the first ten steps will do, since a slow machine may skip past some. Only the
        // balls are compared: the cue target comes from the cursor, not from the script.
        for (int step = 0; step < 10 && !scripted; ++step) scripted = PlayScene(3, 5, step).balls == s.balls;
        EXPECT_TRUE(scripted);
    }
    std::string first;
    // The expected picture is made afresh at every look because the play goes on meanwhile.
    // ShowsExactly would hold on to one scene, which is out of date after 400 ms.
    EXPECT_TRUE(WaitFor([&] { return Differences(game->Window(), RenderTable(game->CurrentScene()), &first) == 0; }))
        << first;

    std::ifstream in(ToUtf8(log));  // MinGW's streams take the narrow path as the ANSI code page: ASCII here
    std::string line;
    // The game is still running and has the log in use, so its lines must be readable while it
    // plays. They hold the script's own scenes, which can be worked out again whatever the cursor
    // did.
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "step 0 " + FormatScene(PlayScene(3, 5, 0)));
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "step 1 " + FormatScene(PlayScene(3, 5, 1)));

    // A scene line ends the play: that scene stays.
    ASSERT_FALSE(game->ApplyLine("--cloth felt --ball 300,200"));
    const Scene still = game->CurrentScene();
    // 900 ms is longer than two steps of 400 ms, so a play that had not stopped would have moved
    // on by now.
    qjx::test::PumpFor(900);
    EXPECT_EQ(game->CurrentScene(), still);
    EXPECT_EQ(still.balls.size(), 1u);
    // The game and the reader both let go of the log first; Windows may refuse to delete a file
    // that is still open.
    game.reset();
    in.close();
    DeleteFileW(log.c_str());
}

}  // namespace
}  // namespace qjx::standin::win32
