// Learned tables on disk and the check that nothing covers the game: pictures kept in
// %LOCALAPPDATA%\QJX\ and read back strictly, forgotten on request, and no learning while another window
// lies over the table.
#include <windows.h>
#undef Yield
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/bmp.h"
#include "table/win32/table_learning_host.h"
#include "table/win32/template_source.h"
#include "win32_pump.h"

namespace qjx::win32 {
namespace {

// Runs the learned-table store against real files and the cover check against real windows. The
// fixture points LOCALAPPDATA at a private temporary folder before asking for the store's folder,
// so saving, loading and forgetting work there and not on the user's own pictures. The last test
// starts a second process that plays the game and lays windows of this process over it, because
// the check is given the game's process id. Setup order matters in both: the variable before the
// folder lookup, the game window before the first check.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class LearnedTablesTest : public ::testing::Test {
protected:
    // The process id in the folder name keeps two test runs at the same time apart.
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        root_ = std::wstring(temp) + L"qjx-local-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
        wchar_t saved[MAX_PATH] = {};
        // The return value is 0 when the variable does not exist; TearDown then removes the
        // variable instead of setting it to an empty text.
        hadSaved_ = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, MAX_PATH) > 0;
        saved_ = saved;
        SetEnvironmentVariableW(L"LOCALAPPDATA", root_.c_str());
        // Asked for after the variable is changed, otherwise the tests would write to and delete
        // from the real folder.
        folder_ = LearnedTablesFolder();
    }
    // RemoveDirectoryW succeeds on an empty folder only, so files go first, then the inner folder,
    // then the root. Calls for things a test never made fail without effect.
    void TearDown() override {
        ForgetLearnedTables(folder_);
        DeleteFileW((folder_ + L"notes.txt").c_str());
        RemoveDirectoryW(folder_.c_str());
        RemoveDirectoryW(root_.c_str());
        SetEnvironmentVariableW(L"LOCALAPPDATA", hadSaved_ ? saved_.c_str() : nullptr);
    }
    std::wstring root_, folder_, saved_;
    bool hadSaved_ = false;
};

// A key is kind, width, height: {3, 800, 464} becomes table3-800x464.bmp. Two sizes of one kind
// must live side by side, so both are saved before loading.
TEST_F(LearnedTablesTest, KeptPerKindAndSizeAndReadBackAtTheNextStart) {
    EXPECT_EQ(folder_, root_ + L"\\QJX\\");
    const Image native(800, 464, 0x3C7A52), scaled(1000, 580, 0x2E5E40);
    ASSERT_TRUE(SaveLearnedTable(folder_, {3, 800, 464}, native));
    ASSERT_TRUE(SaveLearnedTable(folder_, {3, 1000, 580}, scaled));
    EXPECT_TRUE(Exists(folder_ + L"table3-800x464.bmp"));
    EXPECT_TRUE(Exists(folder_ + L"table3-1000x580.bmp"));
    EXPECT_FALSE(Exists(folder_ + L"table3-800x464.bmp.part")) << "the temporary file was moved into place";

    TableLearning learning;
    Surfaces surfaces;
    surfaces.templates[3] = Image(800, 464, 0x111111);  // the built-in picture
    // The 800 x 464 picture has the size of the template and replaces it, while the 1000 x 580 one
    // is reached through InUse.
    LoadLearnedTables(folder_, learning, surfaces);
    EXPECT_EQ(surfaces.templates[3].pixels, native.pixels) << "the learned picture is in use at once";
    ASSERT_TRUE(learning.InUse({3, 1000, 580}).has_value());
    EXPECT_EQ(learning.InUse({3, 1000, 580})->pixels, scaled.pixels);
    ASSERT_NE(learning.Base({3, 800, 464}), nullptr);
    EXPECT_EQ(learning.Base({3, 800, 464})->At(0, 0), 0x111111u) << "the picture it had before stays the base";
    EXPECT_EQ(learning.Notice({3, 800, 464}), L"");
}

TEST_F(LearnedTablesTest, ADamagedFileIsIgnoredAndLearnedAgain) {
    const Image picture(1024, 588, 0x3C7A52);
    ASSERT_TRUE(SaveLearnedTable(folder_, {4, 1024, 588}, picture));
    // Taken from a file the store wrote itself, so the truncated case differs from a good file in
    // nothing but its length.
    const auto bytes = *ReadSmallFile(folder_ + L"table4-1024x588.bmp", kMaxTemplateFileBytes);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Three ways to fail: half of the bytes missing, a well-formed bitmap one row shorter than the
    // 588 in the file name, and 100 bytes of 0x42, which begin with the 'B' of a bitmap but lack
    // the 'M' after it.
    const Case cases[] = {
        {"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2))},
        {"another size", EncodeBmp24(Image(1024, 587, 0x3C7A52))},
        {"not a bitmap", std::vector<std::uint8_t>(100, 0x42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file. Share mode 0 locks out other opens, so the handle
        // has to be closed before LoadLearnedTables reads the file.
        HANDLE f = CreateFileW((folder_ + L"table4-1024x588.bmp").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(f, c.bytes.data(), DWORD(c.bytes.size()), &done, nullptr);
        CloseHandle(f);
        TableLearning learning;
        Surfaces surfaces;
        surfaces.templates[4] = Image(1024, 588, 0x111111);
        LoadLearnedTables(folder_, learning, surfaces);
        EXPECT_EQ(surfaces.templates[4].At(500, 300), 0x111111u) << "the picture in use stays";
        EXPECT_FALSE(learning.InUse({4, 1024, 588}).has_value());
        // The picture it had is in use: nothing to tell until a copy of the table disagrees with it.
        EXPECT_EQ(learning.Notice({4, 1024, 588}), L"");
        // One copy in 0x3C7A52 disagrees with the 0x111111 template, which is enough for the
        // notice to appear, still at 0%.
        learning.Add(4, picture);
        EXPECT_EQ(learning.Notice({4, 1024, 588}), L"提示：正在学习球桌 0%");
    }
}

TEST_F(LearnedTablesTest, ForgettingDeletesOnlyTheLearnedPictures) {
    ASSERT_TRUE(SaveLearnedTable(folder_, {1, 800, 462}, Image(800, 462, 1)));
    ASSERT_TRUE(SaveLearnedTable(folder_, {2, 1024, 587}, Image(1024, 587, 2)));
    // A temporary file left by a write that was cut off goes too.
    ASSERT_TRUE(SaveLearnedTable(folder_, {4, 1024, 588}, Image(1024, 588, 4)));
    // Renaming a finished picture to .part stands for the interrupted write.
    ASSERT_TRUE(MoveFileW((folder_ + L"table4-1024x588.bmp").c_str(), (folder_ + L"table4-1024x588.bmp.part").c_str()));
    // Three files disappear but the count is 2: the .part file is deleted without being counted.
    EXPECT_EQ(ForgetLearnedTables(folder_), 2);
    EXPECT_FALSE(Exists(folder_ + L"table1-800x462.bmp"));
    EXPECT_FALSE(Exists(folder_ + L"table4-1024x588.bmp.part"));
    EXPECT_FALSE(Exists(folder_)) << "the empty folder is removed";

    // The folder was removed just above, so this save also shows that it is created again when
    // needed.
    ASSERT_TRUE(SaveLearnedTable(folder_, {1, 800, 462}, Image(800, 462, 1)));
    HANDLE f = CreateFileW((folder_ + L"notes.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    EXPECT_EQ(ForgetLearnedTables(folder_), 1);
    EXPECT_TRUE(Exists(folder_ + L"notes.txt")) << "what is not ours stays";
    // With the pictures gone and only notes.txt left, a second call has nothing to count.
    EXPECT_EQ(ForgetLearnedTables(folder_), 0);
}

TEST(LearningCover, AnotherProgramsWindowOverTheTableIsFoundWithThePartItCovers) {
    // The "game" is another process's window: the test's own windows count as covering.
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring exe = path;
    exe = exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"standin.exe";
    std::wstring command = L"\"" + exe + L"\" --kind 3 --at 30,40";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into its command line, hence data() on a string that can be
    // changed. The quotes around the path keep a folder name with spaces in one piece.
    ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    HWND game = nullptr;
    // The process starts before its window exists, so the test polls until the window can be found
    // by class.
    ASSERT_TRUE(test::WaitFor([&] { return (game = FindWindowW(L"QJXStandinGame", nullptr)) != nullptr; }));
    // The window is 800 x 600 at (30, 40). The table is its upper 464 rows, which leaves rows 504
    // to 639 for the bottom panel.
    const Rect gameRect{30, 40, 830, 640}, table{30, 40, 830, 504};
    EXPECT_FALSE(CoveredAbove(pi.dwProcessId, gameRect, table, nullptr));

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QJXCoverTest";
    RegisterClassW(&wc);
    struct Case {
        const char* name;
        RECT rect;
        bool covers;
        Rect part;  // of the table
    };
    // Right and bottom edges are exclusive: a window from (829, 503) shares just one pixel with a
    // table ending at (830, 504). The panel case lies inside the game's window but starts at 520,
    // below the table.
    const Case cases[] = {
        {"over the table", {300, 200, 500, 300}, true, {300, 200, 500, 300}},
        {"over one corner pixel", {829, 503, 900, 560}, true, {829, 503, 830, 504}},
        {"below the table, over the window's bottom panel", {300, 520, 500, 600}, false, {}},
        {"beside the window", {840, 40, 1000, 200}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Topmost puts the window above the game, and a bare popup has no frame, so its rectangle
        // is exactly the one in the case.
        HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"QJXCoverTest", L"cover", WS_POPUP,
                                     c.rect.left, c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(cover);
        ShowWindow(cover, SW_SHOWNOACTIVATE);
        // Gives the window time to appear and handles its messages before the desktop is examined.
        test::PumpFor(100);
        EXPECT_EQ(CoveredAbove(pi.dwProcessId, gameRect, table, nullptr), c.covers);
        // The expected part is the window's rectangle cut to the table, not the whole window.
        EXPECT_EQ(WindowsAbove(pi.dwProcessId, gameRect, table, nullptr),
                  c.covers ? std::vector<Rect>{c.part} : std::vector<Rect>{});
        EXPECT_FALSE(CoveredAbove(pi.dwProcessId, gameRect, table, cover)) << "the window ignored (the overlay)";
        ShowWindow(cover, SW_HIDE);
        EXPECT_FALSE(CoveredAbove(pi.dwProcessId, gameRect, table, nullptr)) << "a hidden window covers nothing";
        DestroyWindow(cover);
    }
    // A click-through layered window over the table (an overlay like QJX's own) covers nothing.
    HWND overlay = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT, L"QJXCoverTest",
                                   L"overlay", WS_POPUP, 30, 40, 800, 464, nullptr, nullptr, GetModuleHandleW(nullptr),
                                   nullptr);
    ASSERT_TRUE(overlay);
    // A layered window is not shown until its attributes are set. It spans the table exactly, so
    // only its click-through layered style can keep it from counting.
    SetLayeredWindowAttributes(overlay, RGB(0, 0, 0), 0, LWA_COLORKEY);
    ShowWindow(overlay, SW_SHOWNOACTIVATE);
    test::PumpFor(100);
    EXPECT_FALSE(CoveredAbove(pi.dwProcessId, gameRect, table, nullptr));
    DestroyWindow(overlay);
    PostMessageW(game, WM_CLOSE, 0, 0);
    // Asks the game to close first and ends it by force after five seconds, so the run does not
    // leave the process behind.
    if (WaitForSingleObject(pi.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 9);
    CloseHandle(pi.hProcess);
}

}  // namespace
}  // namespace qjx::win32
