// Saving a template from the screen: the command-line switch, the wait, the tracking ticks it runs, the
// rectangle it copies and what the player is told.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "table/bmp.h"
#include "table/template_capture.h"
#include "table/table_learning.h"
#include "table/templates.h"
#include "fakes.h"
#include "tracking/game_locator.h"
#include "tracking/table_classifier.h"

namespace qjx {
namespace {

// The switch is compared as one whole argument, with case respected, after surrounding blanks and
// quotes are taken off. It may stand before or after other arguments, but a longer word that
// merely contains it does not count.
TEST(CaptureTemplateArgument, OnlyTheExactWordSwitchesTheModeOn) {
    struct Case {
        const wchar_t* line;
        bool expected;
    };
    const Case cases[] = {
        {L"", false},
        {L"--capture-template", true},
        {L"  --capture-template\t", true},
        {L"--other --capture-template", true},
        {L"--capture-template --other", true},
        {L"\"--capture-template\"", true},
        {L"\"a b\" --capture-template", true},
        {L"--capture-templates", false},
        {L"-capture-template", false},
        {L"--Capture-Template", false},
        {L"x--capture-template", false},
        {L"\"--capture-template x\"", false},  // one quoted argument, not the switch
        {L"--capture-template=1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(HasCaptureTemplateArgument(c.line), c.expected) << std::wstring(c.line).size();
}

// Each switch has to leave the other off: both are looked up in the same command line, and a match
// on a shared beginning or a shortened word would start the wrong action.
TEST(CaptureTemplateArgument, ForgettingTablesHasAWordOfItsOwn) {
    EXPECT_TRUE(HasArgument(L"--forget-tables", kForgetTablesArgument));
    EXPECT_TRUE(HasArgument(L"\"--forget-tables\" x", kForgetTablesArgument));
    EXPECT_FALSE(HasArgument(L"--forget-table", kForgetTablesArgument));
    EXPECT_FALSE(HasArgument(L"--capture-template", kForgetTablesArgument));
    EXPECT_FALSE(HasCaptureTemplateArgument(L"--forget-tables"));
}

// Whole numbers from 0 to 3600 are taken as they are. Anything else falls back to 60 instead of
// being clamped, so 3601 gives 60 and not 3600; a blank in front, a unit behind or a number too
// long for an int does the same. Zero is a valid answer and must not be mistaken for a missing
// one.
TEST(CaptureTemplateArgument, WaitComesFromAWholeNumberOrIsAMinute) {
    struct Case {
        std::optional<std::wstring> text;
        int expected;
    };
    const Case cases[] = {
        {std::nullopt, 60}, {L"", 60},     {L"0", 0},       {L"4", 4},      {L"3600", 3600},
        {L"3601", 60},      {L"-1", 60},   {L"2.5", 60},    {L" 4", 60},    {L"4s", 60},
        {L"99999999999999999999", 60},
    };
    // The 99 in the failure message marks an absent value, which would otherwise look like the
    // empty text of length 0.
    for (const Case& c : cases) EXPECT_EQ(CaptureWaitSeconds(c.text), c.expected) << (c.text ? c.text->size() : 99);
}

constexpr std::uint32_t kGamePid = 77;

// A fake desktop on which the game can appear, recognisably or not, between ticks.
struct Waiting {
    fake::World w;
    // The pauses asked for, in milliseconds. No real time passes; the number of entries serves as
    // the clock that decides when the game appears.
    std::vector<int> sleeps;
    // The default lies far beyond the 30 pauses of a full minute, so by default the game never
    // shows up in these waits.
    int ticksBeforeGame = 1000;  // the game window appears after this many sleeps
    Colour kindProbe = kPoolNormalColour;
    Rect rect{100, 50, 900, 650};

    void Place() {
        if (!w.desktop.windows.empty()) return;
        w.desktop.Add(kGamePid, kGameTitle, rect);
        w.desktop.SetPixel(rect.left + kKindProbe.x, rect.top + kKindProbe.y, kindProbe);
        // The frame colour is set whatever kindProbe is, so a game with an unknown cloth is still
        // a game window in view, just without a table that can be named.
        w.desktop.SetPixel(rect.left + kFrameProbe.x, rect.top + kFrameProbe.y, kFrameColour);
    }
    CaptureFailure Run(int seconds) {
        // The callback compares only after a pause, when the count is at least 1, so a game that
        // is there from the start has to be placed before the wait begins.
        if (ticksBeforeGame == 0) Place();
        // Stands in for the sleep between ticks. The window is added during the pause, so the tick
        // that follows is the first to see it.
        return WaitForTable(w.state, w.platform, seconds, [this](int ms) {
            sleeps.push_back(ms);
            if (int(sleeps.size()) == ticksBeforeGame) Place();
        });
    }
};

// A minute holds 30 pauses of two seconds and 31 ticks, from 0 to 60 s. A game placed in the 30th
// pause is therefore caught by the last tick, while a 31st pause never comes. With 5 s a third
// pause would end at 6 s, past the limit, so the wait gives up after two. The failure tells a
// missing window from a window whose table was not recognised.
TEST(WaitForTable, TicksAtOnceThenEveryTwoSecondsUntilATableIsRecognised) {
    struct Case {
        int ticksBeforeGame;
        Colour kindProbe;
        int seconds;
        CaptureFailure expected;
        std::size_t sleeps;
    };
    const Case cases[] = {
        {0, kPoolNormalColour, 60, CaptureFailure::None, 0},  // first check at once
        {3, kPoolNormalColour, 60, CaptureFailure::None, 3},
        {30, kPoolNormalColour, 60, CaptureFailure::None, 30},  // the tick at the end of the minute counts
        {31, kPoolNormalColour, 60, CaptureFailure::NoGameWindow, 30},
        {1000, kPoolNormalColour, 60, CaptureFailure::NoGameWindow, 30},
        {1000, kPoolNormalColour, 0, CaptureFailure::NoGameWindow, 0},
        {1000, kPoolNormalColour, 5, CaptureFailure::NoGameWindow, 2},  // ticks at 0, 2 and 4 s
        {0, 0x123456, 6, CaptureFailure::NoTable, 3},                  // a game showing no known table
        {0, kNonGreenClothColours[0], 4, CaptureFailure::NoTable, 2},   // a non-green cloth warns nobody here
    };
    for (const Case& c : cases) {
        Waiting t;
        t.ticksBeforeGame = c.ticksBeforeGame;
        t.kindProbe = c.kindProbe;
        EXPECT_EQ(t.Run(c.seconds), c.expected) << c.ticksBeforeGame << " " << c.seconds;
        EXPECT_EQ(t.sleeps.size(), c.sleeps) << c.ticksBeforeGame << " " << c.seconds;
        for (int ms : t.sleeps) EXPECT_EQ(ms, 2000);
        if (c.expected == CaptureFailure::None) {
            // A successful wait leaves the kind and the window's place in the state, where
            // PlanTemplateCrop reads them.
            EXPECT_EQ(t.w.state.TableKind, PoolNormal);
            EXPECT_EQ(t.w.state.GameLeft, 100);
            EXPECT_EQ(t.w.state.GameWidth, 800);
        }
    }
}

TEST(WaitForTable, AKindFromBeforeTheWaitDoesNotCount) {
    Waiting t;
    // A kind left over from earlier tracking would end the wait at once, with no window on the
    // desktop, if it were trusted before the first tick. The ticks clear it instead.
    t.w.state.TableKind = PoolEnlarged;
    EXPECT_EQ(t.Run(2), CaptureFailure::NoGameWindow);
    EXPECT_EQ(t.w.state.TableKind, NoTable);
}

TEST(PlanTemplateCrop, TheTemplateSizedTopOfTheWindowWhenItFitsOnTheScreen) {
    // The screen spans two monitors, so negative coordinates can be valid. Right and bottom edges
    // are exclusive.
    const Rect screen{-1280, 0, 1920, 1080};
    struct Case {
        int kind;
        int left, top, width, height;
        CaptureFailure expected;
        Rect rect;
    };
    // The crop is 800 or 1024 wide and 462, 587, 464 or 588 high for kinds 1 to 4, measured from
    // the window's top left corner. At left 896 it ends at 896 + 1024 = 1920, just on the screen;
    // at 897 it ends at 1921 and is refused. A window one pixel narrower or lower than the
    // template is too small. The rectangle is filled in for these failures too.
    const Case cases[] = {
        {1, 10, 20, 800, 600, CaptureFailure::None, {10, 20, 810, 482}},
        {2, 0, 0, 1024, 768, CaptureFailure::None, {0, 0, 1024, 587}},
        {3, -1280, 0, 800, 600, CaptureFailure::None, {-1280, 0, -480, 464}},  // a monitor left of the primary
        {4, 896, 492, 1024, 768, CaptureFailure::None, {896, 492, 1920, 1080}},  // to the last pixel
        {3, 10, 20, 799, 600, CaptureFailure::WindowTooSmall, {10, 20, 810, 484}},
        {3, 10, 20, 800, 463, CaptureFailure::WindowTooSmall, {10, 20, 810, 484}},
        {3, 10, 20, 800, 464, CaptureFailure::None, {10, 20, 810, 484}},
        {4, 897, 0, 1024, 768, CaptureFailure::OffScreen, {897, 0, 1921, 588}},
        {1, 0, 619, 800, 600, CaptureFailure::OffScreen, {0, 619, 800, 1081}},
        {1, -1281, 0, 800, 600, CaptureFailure::OffScreen, {-1281, 0, -481, 462}},
        {1, 0, -1, 800, 600, CaptureFailure::OffScreen, {0, -1, 800, 461}},
    };
    for (const Case& c : cases) {
        AimState state;
        state.TableKind = std::uint8_t(c.kind);
        state.GameLeft = std::int16_t(c.left);
        state.GameTop = std::int16_t(c.top);
        state.GameWidth = std::int16_t(c.width);
        state.GameHeight = std::int16_t(c.height);
        const TemplateCropPlan plan = PlanTemplateCrop(state, screen);
        EXPECT_EQ(plan.failure, c.expected) << c.kind << " " << c.left << "," << c.top;
        EXPECT_EQ(plan.kind, c.kind);
        EXPECT_EQ(plan.screenRect, c.rect) << c.kind << " " << c.left << "," << c.top;
    }
    // A state no tick has touched has no kind, so there is no template size to plan with.
    AimState none;
    EXPECT_EQ(PlanTemplateCrop(none, screen).failure, CaptureFailure::NoTable);
}

// The width is the window's own, so 1001 stays 1001, while the height comes from the template and
// the scale: kind 2 gives 587 * 1.25 = 733.75, hence 734 rows, from 6 to 740. The file name
// carries the size of the whole window, 1200x900, not that of the crop, 1200x696.
TEST(PlanTemplateCrop, AStretchedWindowIsSavedAtItsPhysicalSizeUnderANameWithTheSize) {
    const Rect screen{0, 0, 1920, 1080};
    struct Case {
        int kind, percent, left, top, width, height;
        CaptureFailure expected;
        Rect rect;
        const wchar_t* path;
    };
    const Case cases[] = {
        // The template's height stretched and rounded up: 464 * 1.5 = 696, 462 * 1.25 = 577.5.
        {3, 150, 10, 20, 1200, 900, CaptureFailure::None, {10, 20, 1210, 716}, L"templates\\table3_1200x900.bmp"},
        {1, 125, 0, 0, 1000, 750, CaptureFailure::None, {0, 0, 1000, 578}, L"templates\\table1_1000x750.bmp"},
        {1, 125, 0, 0, 1001, 749, CaptureFailure::None, {0, 0, 1001, 578}, L"templates\\table1_1001x749.bmp"},
        {2, 125, 5, 6, 1280, 960, CaptureFailure::None, {5, 6, 1285, 740}, L"templates\\table2_1280x960.bmp"},
        {3, 150, 721, 0, 1200, 900, CaptureFailure::OffScreen, {721, 0, 1921, 696}, L"templates\\table3_1200x900.bmp"},
        // The same window at 100 % keeps today's name and size.
        {3, 100, 10, 20, 800, 600, CaptureFailure::None, {10, 20, 810, 484}, L"templates\\table3.bmp"},
    };
    for (const Case& c : cases) {
        AimState state;
        state.TableKind = std::uint8_t(c.kind);
        // The scale is set by hand here, so the plan has to use the state's percentage as given.
        state.GameScalePercent = std::int16_t(c.percent);
        state.GameLeft = std::int16_t(c.left);
        state.GameTop = std::int16_t(c.top);
        state.GameWidth = std::int16_t(c.width);
        state.GameHeight = std::int16_t(c.height);
        const TemplateCropPlan plan = PlanTemplateCrop(state, screen);
        EXPECT_EQ(plan.failure, c.expected) << c.kind << " at " << c.percent;
        EXPECT_EQ(plan.scalePercent, c.percent);
        EXPECT_EQ(plan.screenRect, c.rect) << c.kind << " at " << c.percent;
        EXPECT_EQ(PlannedTemplatePath(plan), c.path) << c.kind << " at " << c.percent;
    }
    // The picture saved is the one a stretched window of that size is compared with.
    const auto size = ScaledTemplateSize(3, 1200, 900);
    // The lookup takes the window's size, not the picture's, and its answer has to equal the crop
    // planned above, or a saved file would be refused when it is loaded.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 1200);
    EXPECT_EQ(size->height, 696);
    // A flat colour is enough, because the checks below differ only in kind, window size and
    // picture size. Kind 1 would need 462 * 1.5 = 693 rows instead of 696.
    const auto bytes = EncodeBmp24(Image(1200, 696, 0x123456));
    EXPECT_TRUE(DecodeScaledTemplate(3, 1200, 900, bytes));
    EXPECT_FALSE(DecodeScaledTemplate(3, 1200, 902, bytes)) << "not a stretched window";
    EXPECT_FALSE(DecodeScaledTemplate(1, 1200, 900, bytes)) << "kind 1 is 693 rows high there";
    // The picture has the right size for kind 3 at 100 %, but a window of 800 x 600 is not
    // stretched, so the stretched decoder has no business with it.
    EXPECT_FALSE(DecodeScaledTemplate(3, 800, 600, EncodeBmp24(Image(800, 464)))) << "not stretched at all";

    const std::wstring path = L"C:\\QJX\\templates\\table3_1200x900.bmp";
    const std::wstring scaled = CaptureMessage(CaptureFailure::None, 3, path, 60, 150);
    EXPECT_NE(scaled.find(path), std::wstring::npos);
    EXPECT_NE(scaled.find(L"缩放 150%"), std::wstring::npos);
    EXPECT_NE(scaled.find(L"立即使用"), std::wstring::npos);
    // Leaving out the scale means 100, and the message then has no words about scaling.
    EXPECT_EQ(CaptureMessage(CaptureFailure::None, 3, path, 60, 100), CaptureMessage(CaptureFailure::None, 3, path, 60));
}

// Only the parts the player needs are looked for, so the wording around them can change freely. A
// failed write names the path as a success does, a missing table names the seconds waited, and a
// window that is too small gets the size required, 800×464, worked out from kind 3 alone, since
// the window's own size is not passed in.
TEST(CaptureMessage, NamesTheFileOrTheReason) {
    EXPECT_EQ(TemplateRelativePath(3), L"templates\\table3.bmp");
    const std::wstring path = L"C:\\Games\\QJX\\templates\\table3.bmp";
    EXPECT_NE(CaptureMessage(CaptureFailure::None, 3, path, 60).find(path), std::wstring::npos);
    EXPECT_NE(CaptureMessage(CaptureFailure::WriteFailed, 3, path, 60).find(path), std::wstring::npos);
    EXPECT_NE(CaptureMessage(CaptureFailure::NoTable, 3, L"", 60).find(L"60秒"), std::wstring::npos);
    EXPECT_NE(CaptureMessage(CaptureFailure::WindowTooSmall, 3, path, 60).find(L"800×464"), std::wstring::npos);
    EXPECT_NE(CaptureMessage(CaptureFailure::NoGameWindow, 0, L"", 60).find(L"未找到游戏窗口"), std::wstring::npos);
}

}  // namespace
}  // namespace qjx
