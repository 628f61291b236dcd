// Table templates beside the program: a file that decodes replaces the built-in picture of its kind;
// anything else is ignored and never read past its size cap.
#include <windows.h>
#undef Yield
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "table/templates.h"
#include "table/win32/template_source.h"

namespace qjx::win32 {
namespace {

std::vector<std::uint8_t> Bmp24(int w, int h, std::uint8_t blue) {
    const std::uint32_t stride = (std::uint32_t(w) * 3 + 3) & ~3u;
    const std::uint32_t data = stride * std::uint32_t(h);
    std::vector<std::uint8_t> out(54 + data, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + data);
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    out[26] = 1;
    out[28] = 24;
    put32(34, data);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[54 + std::size_t(y) * stride + std::size_t(x) * 3] = blue;
    return out;
}

void WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ::WriteFile(f, bytes.data(), DWORD(bytes.size()), &done, nullptr);
    CloseHandle(f);
}

class TemplateSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"qjx-templates-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder_.c_str(), nullptr);
        CreateDirectoryW((folder_ + L"templates").c_str(), nullptr);
    }
    void TearDown() override {
        for (int k = 1; k <= 4; ++k) DeleteFileW(Path(k).c_str());
        RemoveDirectoryW((folder_ + L"templates").c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    std::wstring Path(int kind) const { return folder_ + L"templates\\table" + std::to_wstring(kind) + L".bmp"; }

    std::wstring folder_;
};

TEST_F(TemplateSourceTest, AFileThatDecodesReplacesItsKindAndABadOneIsIgnored) {
    const auto size1 = TemplateSizeOf(1);
    const auto size3 = TemplateSizeOf(3);
    ASSERT_TRUE(size1 && size3);
    WriteFile(Path(1), Bmp24(size1->width, size1->height, 0x42));
    WriteFile(Path(2), Bmp24(size1->width, size1->height, 0x42));  // kind 1's size is wrong for kind 2
    auto truncated = Bmp24(size3->width, size3->height, 0x42);
    truncated.resize(truncated.size() / 2);
    WriteFile(Path(3), truncated);

    Surfaces surfaces;
    surfaces.templates[2] = Image(3, 3, 0x123456);  // stands for the built-in picture
    // The test program has no template resources, so only the files can fill the slots.
    LoadTemplates(GetModuleHandleW(nullptr), 101, folder_, surfaces);
    ASSERT_EQ(surfaces.templates[1].width, size1->width);
    ASSERT_EQ(surfaces.templates[1].height, size1->height);
    EXPECT_EQ(surfaces.templates[1].At(0, 0), Colour(0x420000));
    EXPECT_EQ(surfaces.templates[2].width, 3) << "a file of the wrong size keeps the built-in picture";
    EXPECT_EQ(surfaces.templates[2].At(0, 0), Colour(0x123456));
    EXPECT_EQ(surfaces.templates[3].width, 0) << "a truncated file is ignored";
    EXPECT_EQ(surfaces.templates[4].width, 0) << "a missing file is ignored";
}

// A learner standing behind the saved pictures.
class FakeLearner : public ScaledTables {
public:
    std::shared_ptr<const Image> picture = std::make_shared<const Image>(2, 2, 0x777777);
    int asked = 0;
    std::shared_ptr<const Image> Find(int, int, int) override {
        ++asked;
        return picture;
    }
    int LearnedPercent(int, int, int) override { return 45; }
};

TEST_F(TemplateSourceTest, AStretchedWindowsPictureSavedWhileRunningIsUsedAtOnce) {
    const std::wstring path = folder_ + L"templates\\table3_1200x900.bmp";
    FakeLearner learner;
    ScaledTemplateFiles files(folder_, &learner);

    // No file yet: the learner answers.
    EXPECT_EQ(files.Find(3, 1200, 900), learner.picture);
    EXPECT_EQ(files.LearnedPercent(3, 1200, 900), 45);

    // A file of the right size saved now is found on the next look, a second later at most.
    WriteFile(path, Bmp24(1200, 696, 0x42));
    std::shared_ptr<const Image> found;
    const ULONGLONG start = GetTickCount64();
    while (GetTickCount64() - start < 3000 && (!found || found == learner.picture)) {
        found = files.Find(3, 1200, 900);
        Sleep(50);
    }
    ASSERT_TRUE(found);
    ASSERT_NE(found, learner.picture);
    EXPECT_EQ(found->width, 1200);
    EXPECT_EQ(found->height, 696);
    EXPECT_EQ(found->At(0, 0), Colour(0x420000));
    const int asked = learner.asked;
    EXPECT_EQ(files.Find(3, 1200, 900), found) << "kept, not read again";
    EXPECT_EQ(learner.asked, asked);

    // Another kind or size is another picture; a window that is not stretched has none here.
    EXPECT_EQ(files.Find(1, 1200, 900), learner.picture);
    EXPECT_EQ(files.Find(3, 800, 600), learner.picture);
    DeleteFileW(path.c_str());

    // A file of the wrong size is ignored.
    const std::wstring wrong = folder_ + L"templates\\table1_1000x750.bmp";
    WriteFile(wrong, Bmp24(1000, 577, 0x42));  // kind 1 at 125 % is 578 rows high
    ScaledTemplateFiles fresh(folder_);
    EXPECT_EQ(fresh.Find(1, 1000, 750), nullptr);
    EXPECT_EQ(fresh.LearnedPercent(1, 1000, 750), 0);
    DeleteFileW(wrong.c_str());
}

TEST_F(TemplateSourceTest, ReadsWholeFilesOnlyUpToTheCap) {
    WriteFile(Path(4), std::vector<std::uint8_t>(100, 7));
    const auto whole = ReadSmallFile(Path(4), 100);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), 100u);
    EXPECT_FALSE(ReadSmallFile(Path(4), 99));
    EXPECT_FALSE(ReadSmallFile(folder_ + L"no-such-file.bmp", 100));
}

TEST_F(TemplateSourceTest, ProgramFolderEndsInASeparator) {
    const std::wstring folder = ModuleFolder(nullptr);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'\\');
    EXPECT_NE(GetFileAttributesW((folder + L"qjx_win32_tests.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace qjx::win32
