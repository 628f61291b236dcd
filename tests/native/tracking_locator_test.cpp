// The game window locator: the title search, the minimised test and the measuring enumeration.
#include <gtest/gtest.h>

#include <vector>

#include "fakes.h"
#include "tracking/game_locator.h"

namespace qjx {
namespace {

// Records which windows had their rectangle read, in order.
class MeasuringDesktop : public fake::Desktop {
public:
    std::vector<WindowHandle> measured;
    // The handle is noted before the read, so a window whose rectangle cannot be read would be
    // listed too.
    bool WindowRect(WindowHandle h, Rect& rect) override {
        measured.push_back(h);
        return fake::Desktop::WindowRect(h, rect);
    }
};

// Turns left, top, width and height back into edges, so the state can be compared with a Rect in
// one step.
Rect Fields(const AimState& s) { return {s.GameLeft, s.GameTop, s.GameLeft + s.GameWidth, s.GameTop + s.GameHeight}; }

// Width and height are differences of the edges, so -8 to 632 gives 640. The table test sees only
// the text, which is why a 300 by 200 window at x = 800 passes while one of 802 by 602 does not.
TEST(TrackingLocator, DescribeWindowWritesTheFieldsAndTheText) {
    struct Case {
        Rect rect;
        const wchar_t* text;
        std::int16_t left, top, width, height;
        bool table;
    };
    const Case cases[] = {
        {{160, 120, 960, 720}, L" x:160 y:120 800 600 ", 160, 120, 800, 600, true},
        {{0, 0, 1024, 768}, L" x:0 y:0 1024 768 ", 0, 0, 1024, 768, true},
        {{-8, -8, 632, 472}, L" x:-8 y:-8 640 480 ", -8, -8, 640, 480, false},
        {{800, 50, 1100, 250}, L" x:800 y:50 300 200 ", 800, 50, 300, 200, true},  // the position counts too
        {{100, 1800, 400, 2000}, L" x:100 y:1800 300 200 ", 100, 1800, 300, 200, true},
        {{100, 100, 902, 702}, L" x:100 y:100 802 602 ", 100, 100, 802, 602, false},
        // Beyond 16 bits the fields are clamped, never wrapped; the text keeps the true values.
        {{-40000, 0, 30000, 10}, L" x:-40000 y:0 70000 10 ", -32768, 0, 32767, 10, false},
    };
    // Each case gets its own desktop and state, so no field can be right merely because an earlier
    // case wrote it.
    for (const Case& c : cases) {
        fake::Desktop desktop;
        AimState state;
        const WindowHandle w = desktop.Add(7, L"any", c.rect).handle;
        const std::wstring text = DescribeWindow(state, desktop, w);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(state.GameLeft, c.left) << text;
        EXPECT_EQ(state.GameTop, c.top) << text;
        EXPECT_EQ(state.GameWidth, c.width) << text;
        EXPECT_EQ(state.GameHeight, c.height) << text;
        EXPECT_EQ(IsTableWindowDescription(text), c.table) << text;
    }
}

TEST(TrackingLocator, DescribeWindowKeepsTheFieldsWhenTheRectangleCannotBeRead) {
    fake::Desktop desktop;
    AimState state;
    state.GameLeft = 11, state.GameTop = 22, state.GameWidth = 800, state.GameHeight = 600;
    fake::Window& w = desktop.Add(7, L"gone", {0, 0, 1024, 768});
    // A failed read must return an empty text and write none of the four fields; the values set
    // above differ from the window's own, so a partial write would show.
    w.rectReadable = false;
    EXPECT_EQ(DescribeWindow(state, desktop, w.handle), L"");
    EXPECT_EQ(Fields(state), (Rect{11, 22, 811, 622}));
}

// The comparison is exact: a trailing space, a missing ending or a change of letter case gives 0,
// the value for no game found.
TEST(TrackingLocator, FindGameProcessNeedsTheExactTitleAndStartsFromZero) {
    struct Case {
        const wchar_t* title;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {L"QQGame-桌Q(2D桌球)角色版", 4242},
        {L"QQGame-桌Q(2D桌球)角色版 ", 0},
        {L"QQGame-桌Q(2D桌球)", 0},
        {L"qqgame-桌Q(2D桌球)角色版", 0},
    };
    for (const Case& c : cases) {
        fake::Desktop desktop;
        AimState state;
        state.GameProcessId = 99;  // a previous tick's answer never survives a failed search
        // An unrelated window comes first, so the search has to go on past a title that does not
        // match.
        desktop.Add(1, L"Program Manager", {0, 0, 1280, 1024});
        desktop.Add(4242, c.title, {0, 0, 800, 600});
        FindGameProcess(state, desktop);
        EXPECT_EQ(state.GameProcessId, c.expected);
    }
}

// A left edge of -32000 is where Windows parks a minimised window; -31999 already counts as not
// minimised. The answer is also true when there is no window or no readable rectangle, so true
// alone does not show that a game is running.
TEST(TrackingLocator, OnlyTheParkedPositionCountsAsMinimised) {
    struct Case {
        Rect rect;
        bool readable;
        bool present;
        bool notMinimised;
    };
    const Case cases[] = {
        {{-32000, -32000, -31840, -31972}, true, true, false},
        {{-32000, 100, 700, 700}, true, true, false},  // the left edge alone decides
        {{-8, -8, 1016, 760}, true, true, true},
        {{-600, 100, 200, 700}, true, true, true},     // merely moved partly off the screen
        {{-31999, 0, 801, 600}, true, true, true},
        {{-32000, -32000, 0, 0}, false, true, true},   // unreadable: the rectangle stays zeros
        {{-32000, -32000, 0, 0}, true, false, true},   // no window at all
    };
    for (const Case& c : cases) {
        fake::Desktop desktop;
        if (c.present) desktop.Add(5, kGameTitle, c.rect).rectReadable = c.readable;
        EXPECT_EQ(GameNotMinimized(desktop), c.notMinimised) << c.rect.left << " " << c.readable << c.present;
    }
}

// Windows are visited in the order they were added. The foreign one is skipped without being
// measured, the helper is measured and then overwritten, and the table window ends the enumeration
// before `later` is reached.
TEST(TrackingLocator, MeasuresTheProcessWindowsUpToTheTableWindow) {
    MeasuringDesktop desktop;
    AimState state;
    const WindowHandle foreign = desktop.Add(9, L"other", {0, 0, 800, 600}).handle;
    const WindowHandle auxiliary = desktop.Add(5, L"", {0, 0, 1, 1}).handle;  // hidden helper window
    const WindowHandle table = desktop.Add(5, kGameTitle, {160, 120, 960, 720}).handle;
    const WindowHandle later = desktop.Add(5, L"later", {30, 40, 330, 240}).handle;
    (void)later;

    MeasureGameWindows(state, desktop, 5);

    EXPECT_EQ(desktop.measured, (std::vector<WindowHandle>{auxiliary, table}));
    EXPECT_NE(desktop.measured.front(), foreign);
    EXPECT_EQ(Fields(state), (Rect{160, 120, 960, 720}));
    // The process id searched for stays in the state after the run, while the found mark is
    // cleared.
    EXPECT_EQ(state.EnumProcessId, 5);
    EXPECT_TRUE(state.WindowFoundMark.empty());  // the next enumeration starts afresh

    // A second run measures again rather than trusting the mark of the first.
    desktop.measured.clear();
    MeasureGameWindows(state, desktop, 5);
    EXPECT_EQ(desktop.measured.size(), 2u);
}

// Each measured window overwrites the fields, so without a table window to stop at, the last one
// wins. The foreign window has table size, yet it belongs to process 9 and is not among the two
// measured.
TEST(TrackingLocator, WithoutATableWindowTheLastWindowOfTheProcessRemains) {
    MeasuringDesktop desktop;
    AimState state;
    desktop.Add(5, L"a", {10, 10, 310, 210});
    desktop.Add(5, L"b", {20, 30, 420, 330});
    desktop.Add(9, L"foreign", {160, 120, 960, 720});
    MeasureGameWindows(state, desktop, 5);
    EXPECT_EQ(Fields(state), (Rect{20, 30, 420, 330}));
    EXPECT_EQ(desktop.measured.size(), 2u);
}

// Nothing of process 5 is measured, so nothing is written. The fields then still describe the
// earlier rectangle, 160 + 800 = 960 wide to the right edge, and do not tell the caller that the
// search found no window.
TEST(TrackingLocator, AProcessWithNoWindowsLeavesThePreviousRectangle) {
    fake::Desktop desktop;
    AimState state;
    state.GameLeft = 160, state.GameTop = 120, state.GameWidth = 800, state.GameHeight = 600;
    desktop.Add(9, L"foreign", {0, 0, 1024, 768});
    MeasureGameWindows(state, desktop, 5);
    EXPECT_EQ(Fields(state), (Rect{160, 120, 960, 720}));
}

}  // namespace
}  // namespace qjx
