// Saving a template from the real screen: the stand-in game shown in this process, the file written
// beside a chosen folder through a temporary file, and the failures that leave nothing behind.
#include <windows.h>
#undef Yield
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "table/bmp.h"
#include "table/templates.h"
#include "shell/win32/template_capture.h"
#include "win32_pump.h"
#include "table/win32/template_source.h"
#include "standin/app/standin_window.h"
#include "standin/render/scene_args.h"
#include "standin/render/table_render.h"

namespace qjx::win32 {
namespace {

// A directory counts as existing too, since only the attribute lookup has to succeed. Tests use
// this both for files and for the templates folder.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Empty for two different reasons: the file could not be read within the size limit, or its bytes
// do not decode as a picture of `kind`.
std::optional<Image> ReadTemplate(int kind, const std::wstring& path) {
    auto bytes = ReadSmallFile(path, kMaxTemplateFileBytes);
    if (!bytes) return std::nullopt;
    return DecodeTemplate(kind, *bytes);
}

// GoogleTest builds a new fixture for each test, so `sleeps_` starts empty, but the folder name
// depends only on the process id. Tests run in one process therefore share the same path, and
// TearDown has to leave nothing there for the next one.
class CaptureTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test programs running at the same time apart. The trailing
        // backslash is part of the value, because the tests append relative paths to it directly.
        folder_ = std::wstring(temp) + L"qjx-capture-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
    void TearDown() override {
        // Files go before folders, because RemoveDirectoryW only removes an empty directory. Calls
        // for things a test did not create simply fail, and their results are ignored.
        for (int k = 1; k <= 4; ++k) {
            DeleteFileW((folder_ + TemplateRelativePath(k)).c_str());
            DeleteFileW((folder_ + TemplateRelativePath(k) + L".part").c_str());
        }
        DeleteFileW((folder_ + L"out.bin").c_str());
        RemoveDirectoryW((folder_ + L"templates\\table3.bmp").c_str());
        RemoveDirectoryW((folder_ + L"templates").c_str());
        // One test puts a plain file where the templates folder would be, so the name is tried
        // both as a directory and as a file.
        DeleteFileW((folder_ + L"templates").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    // Parses the scene and keeps it in `scene_`, from which a test can render the expected
    // picture. The caller owns the game and must check it for null.
    std::unique_ptr<standin::win32::StandinGame> Show(const char* scene) {
        standin::LaunchOptions options;
        EXPECT_FALSE(standin::ApplyTokens(standin::SplitTokens(scene), options)) << scene;
        scene_ = options.scene;
        auto game = standin::win32::StandinGame::Create(GetModuleHandleW(nullptr), options, false);
        qjx::test::PumpFor(300);  // painted before the screen is read
        return game;
    }
    // Runs the real capture with a replaced sleep: each requested wait is recorded in `sleeps_`
    // and takes about 20 ms instead. A test can thus check a wait of seconds without spending it.
    CaptureOutcome Capture(int waitSeconds) {
        return CaptureTemplate(folder_, waitSeconds, [this](int ms) {
            sleeps_.push_back(ms);
            qjx::test::PumpFor(20);  // the stand-in keeps painting; the wait itself is not needed here
        });
    }

    std::wstring folder_;
    standin::Scene scene_;
    std::vector<int> sleeps_;
};

// At scale 1.25 the 1000 x 750 in the file name corresponds to an 800 x 600 design, and the scale
// is reported as 125 percent.
TEST_F(CaptureTemplateTest, AStretchedWindowIsSavedAtItsPhysicalSizeUnderANameWithTheSize) {
    standin::LaunchOptions options;
    ASSERT_FALSE(standin::ApplyTokens(standin::SplitTokens("--kind 3 --at 20,10 --scale 1.25"), options));
    auto game = standin::win32::StandinGame::Create(GetModuleHandleW(nullptr), options, false);
    ASSERT_TRUE(game);
    qjx::test::PumpFor(300);
    const CaptureOutcome outcome = Capture(0);
    ASSERT_EQ(outcome.failure, CaptureFailure::None);
    EXPECT_EQ(outcome.kind, 3);
    EXPECT_EQ(outcome.scalePercent, 125);
    EXPECT_EQ(outcome.path, folder_ + L"templates\\table3_1000x750.bmp");
    const auto bytes = ReadSmallFile(outcome.path, kMaxTemplateFileBytes);
    ASSERT_TRUE(bytes);
    const auto saved = DecodeScaledTemplate(3, 1000, 750, *bytes);
    ASSERT_TRUE(saved) << "not the picture of a 1000 x 750 window";
    // What the screen shows: the stretched bare table, down to 464 * 1.25 = 580 rows.
    const Image shown = standin::RenderStretched(options.scene, 125);
    // The loops below run over the saved picture's own size, so a picture cut short could match on
    // every row it has. Fixing the height first rules that out.
    ASSERT_EQ(saved->height, 580);
    std::size_t differences = 0;
    for (int y = 0; y < saved->height; ++y)
        for (int x = 0; x < saved->width; ++x) differences += saved->At(x, y) != shown.At(x, y);
    EXPECT_EQ(differences, 0u);
    // A running aimer finds it for that kind and size.
    ScaledTemplateFiles files(folder_);
    const auto found = files.Find(3, 1000, 750);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pixels, saved->pixels);
    // TearDown deletes only the names TemplateRelativePath gives and their .part files. This name
    // carries the size, so it is deleted here; left behind, it would keep the folder from being
    // removed.
    DeleteFileW(outcome.path.c_str());
}

TEST_F(CaptureTemplateTest, WritesTheTopOfTheGameWindowAsTheRecognisedKind) {
    const char* scenes[] = {
        "--kind 3 --at 30,40 --ball 300,200 --ball 500,260,0x0000FF",
        "--kind 1 --at 0,0",
        "--kind 4 --at 7,3 --ball 100,120",
    };
    for (const char* text : scenes) {
        // The game belongs to one pass of the loop and is destroyed at its end, before the next
        // scene is shown.
        auto game = Show(text);
        ASSERT_TRUE(game) << text;
        const CaptureOutcome outcome = Capture(0);
        ASSERT_EQ(outcome.failure, CaptureFailure::None) << text;
        EXPECT_EQ(outcome.kind, scene_.kind);
        EXPECT_EQ(outcome.path, folder_ + TemplateRelativePath(scene_.kind));
        EXPECT_TRUE(sleeps_.empty()) << "recognised at the first tick";
        const auto saved = ReadTemplate(scene_.kind, outcome.path);
        ASSERT_TRUE(saved) << text << ": not a template of its kind";
        // The expected picture includes the scene's balls, so the capture must save the table as
        // it stands on the screen rather than a cleared one.
        const Image shown = standin::RenderTable(scene_);
        std::size_t differences = 0;
        for (int y = 0; y < saved->height; ++y)
            for (int x = 0; x < saved->width; ++x) differences += saved->At(x, y) != shown.At(x, y);
        EXPECT_EQ(differences, 0u) << text;
        EXPECT_FALSE(Exists(outcome.path + L".part"));
    }
}

TEST_F(CaptureTemplateTest, ABareTableGivesTheBuiltInPictureAndReplacesAnOlderFile) {
    // WriteFileReplacing does not create missing folders, so the old file needs its folder made
    // first.
    CreateDirectoryW((folder_ + L"templates").c_str(), nullptr);
    const std::wstring path = folder_ + TemplateRelativePath(2);
    // Ten bytes are too few for a bitmap's headers, so decoding the file later proves that the
    // capture replaced it.
    const std::vector<std::uint8_t> old(10, 1);
    ASSERT_TRUE(WriteFileReplacing(path, old));
    auto game = Show("--kind 2 --at 0,0");
    ASSERT_TRUE(game);
    ASSERT_EQ(Capture(0).failure, CaptureFailure::None);
    const auto saved = ReadTemplate(2, path);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pixels == standin::RenderTemplate(2).pixels);
}

TEST_F(CaptureTemplateTest, NoGameWindowWritesNothingAfterTheWait) {
    const CaptureOutcome outcome = Capture(4);
    EXPECT_EQ(outcome.failure, CaptureFailure::NoGameWindow);
    // The four seconds are spent as two waits of 2000 ms, with no further wait once they are used
    // up.
    EXPECT_EQ(sleeps_, (std::vector<int>{2000, 2000}));
    EXPECT_FALSE(Exists(folder_ + L"templates"));
}

TEST_F(CaptureTemplateTest, AnUnknownTableIsNotSaved) {
    auto game = Show("--kind 3 --at 10,10 --cloth unknown");
    ASSERT_TRUE(game);
    // The window is there but its cloth matches no kind, which must be told apart from finding no
    // window at all.
    EXPECT_EQ(Capture(2).failure, CaptureFailure::NoTable);
    EXPECT_FALSE(Exists(folder_ + TemplateRelativePath(3)));
}

TEST_F(CaptureTemplateTest, AFolderThatCannotTakeTheFileIsReported) {
    // A file named like the folder: the template cannot be created inside it.
    ASSERT_TRUE(WriteFileReplacing(folder_ + L"templates", std::vector<std::uint8_t>(3, 0)));
    auto game = Show("--kind 3 --at 10,10");
    ASSERT_TRUE(game);
    const CaptureOutcome outcome = Capture(0);
    EXPECT_EQ(outcome.failure, CaptureFailure::WriteFailed);
    // The path is filled in even though the write failed, so the caller can name the file that
    // could not be written.
    EXPECT_EQ(outcome.path, folder_ + TemplateRelativePath(3));
}

TEST_F(CaptureTemplateTest, AFailedReplaceKeepsTheOldContentAndLeavesNoTemporaryFile) {
    const std::wstring path = folder_ + L"out.bin";
    ASSERT_TRUE(WriteFileReplacing(path, std::vector<std::uint8_t>{1, 2, 3}));
    ASSERT_TRUE(WriteFileReplacing(path, std::vector<std::uint8_t>{4, 5}));
    // The second content is shorter than the first, so a leftover third byte would show that the
    // file was overwritten in place instead of replaced.
    EXPECT_EQ(*ReadSmallFile(path, 100), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_FALSE(Exists(path + L".part"));

    // A directory in the file's place cannot be replaced: it stays, and the temporary file goes.
    CreateDirectoryW((folder_ + L"templates").c_str(), nullptr);
    const std::wstring blocked = folder_ + L"templates\\table3.bmp";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    EXPECT_FALSE(WriteFileReplacing(blocked, std::vector<std::uint8_t>{9}));
    EXPECT_TRUE(GetFileAttributesW(blocked.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(Exists(blocked + L".part"));

    // A missing parent folder is a plain failure: the write returns false and does not create the
    // folder.
    EXPECT_FALSE(WriteFileReplacing(folder_ + L"no-such-folder\\x.bmp", std::vector<std::uint8_t>{9}));
}

}  // namespace
}  // namespace qjx::win32
