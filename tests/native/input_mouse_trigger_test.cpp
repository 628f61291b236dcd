/*
 * Sends single mouse events to OnMouseEvent against fakes, then reads the outcome from the shared
 * state and the fakes' counters. A table of cases crosses trigger mode, hook code, message and
 * whether an aim is shown. A sequence of events then changes the mode between two releases. Last,
 * options and overlays that count or throw show how far an event gets after an error. Tests that
 * expect an aim lay out a table first, since the cursor must have a ball to find.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "fakes.h"
#include "scenes.h"
#include "input/mouse_trigger.h"

namespace qjx {
namespace {

constexpr std::uint32_t kMouseMove = 0x0200;
constexpr std::uint32_t kLeftButtonDown = 0x0201;
constexpr std::uint32_t kRightButtonDown = 0x0204;
constexpr std::uint32_t kMouseWheel = 0x020A;

TEST(MouseTrigger, WhatEachEventDoesByModeAndAim) {
    struct Case {
        // Cast to TriggerMode below. Of the values tried (-1, 0, 1, 2), 1 alone lets a right
        // release aim, while a left release clears in 0, 1 and 2.
        int trigger;
        int code;
        std::uint32_t message;
        bool shown;
        bool clears, aims;
    } cases[] = {
        {0, 0, kLeftButtonUp, true, true, false},
        {1, 0, kLeftButtonUp, true, true, false},
        {2, 0, kLeftButtonUp, true, true, false},
        {1, 0, kLeftButtonUp, false, true, false},  // clears even with nothing shown
        {1, 0, kRightButtonUp, false, false, true},
        {1, 0, kRightButtonUp, true, false, false},  // a shown aim stays until cleared
        {0, 0, kRightButtonUp, false, false, false},
        {2, 0, kRightButtonUp, false, false, false},
        {-1, 0, kRightButtonUp, false, false, false},
        {1, 0, kRightButtonDown, false, false, false},  // pressing never aims
        {1, 0, kLeftButtonDown, true, false, false},
        {1, 0, kMouseMove, false, false, false},
        {1, 0, kMouseWheel, false, false, false},
        {1, -1, kRightButtonUp, false, false, false},  // negative code: passed on untouched
        {1, -1, kLeftButtonUp, true, false, false},
        {1, 3, kRightButtonUp, false, false, true},
    };
    for (const auto& c : cases) {
        fake::World w;
        fake::PutBallOnTableWithPockets(w);
        w.options.trigger = static_cast<TriggerMode>(c.trigger);
        w.state.AimShown = ToFlag(c.shown);
        // A marker: a clear carries Pocket0X into PocketX[0], so 77 there proves a clear ran and 0
        // proves none did.
        w.state.Pocket0X = 77;
        OnMouseEvent(w.state, w.platform, c.code, c.message);
        const auto where = ::testing::Message() << c.trigger << " " << c.code << " 0x" << std::hex << c.message;
        EXPECT_EQ(w.state.PocketX[0], c.clears ? 77 : 0) << where;
        EXPECT_EQ(w.desktop.captures, c.aims ? 1 : 0) << where;
        const bool shownAfter = c.aims || (c.shown && !c.clears);
        EXPECT_EQ(w.state.AimShown, ToFlag(shownAfter)) << where;
        if (c.aims) {
            // Relative to the window: the ball at screen x 400 less the window's left edge at 100
            // gives 300.
            EXPECT_EQ(w.state.BallX, 300) << where;
        }
        // The overlay's own counter catches a needless clear of the drawing that leaves the state
        // as it was.
        if (!c.clears && !c.aims) {
            EXPECT_EQ(w.overlay.clears, 0) << where;
        }
    }
}

TEST(MouseTrigger, ModeChangeTakesEffectAtTheNextEvent) {
    fake::World w;
    fake::PutBallOnTableWithPockets(w);
    OnMouseEvent(w.state, w.platform, 0, kRightButtonUp);
    EXPECT_FALSE(w.state.AimShown);
    // Changed in the options alone and announced to nobody, so the next event has to read the mode
    // afresh.
    w.options.trigger = TriggerMode::RightButton;
    OnMouseEvent(w.state, w.platform, 0, kRightButtonUp);
    EXPECT_TRUE(w.state.AimShown);
    OnMouseEvent(w.state, w.platform, 0, kLeftButtonUp);
    EXPECT_FALSE(w.state.AimShown);
    w.cursor.position = {402, 253};  // the aim put the cursor on a contact point; back onto the ball
    OnMouseEvent(w.state, w.platform, 0, kRightButtonUp);
    EXPECT_TRUE(w.state.AimShown);
    // One copy for each successful aim; the release in the earlier mode and the clear take none.
    EXPECT_EQ(w.desktop.captures, 2);
}

struct CountingOptions : fake::Options {
    mutable int reads = 0;
    TriggerMode Trigger() const override {
        ++reads;
        return fake::Options::Trigger();
    }
};
struct ThrowingOptions : fake::Options {
    TriggerMode Trigger() const override { throw std::runtime_error("option unreadable"); }
};
struct ThrowingOverlay : fake::Overlay {
    void Clear() override { throw std::runtime_error("overlay gone"); }
};

// Nothing escapes the hook's decision (it is noexcept: an escape would end the program), and an error in
// one step leaves the next step to run.
TEST(MouseTrigger, ErrorsAreSwallowedStepByStep) {
    fake::World w;
    CountingOptions options;
    ThrowingOverlay overlay;
    // The fake desktop serves both as desktop and as source of screen copies; the overlay and
    // options are the parts swapped.
    Platform platform{w.desktop, w.desktop, w.pump, w.cursor, overlay, options, w.shell, w.surfaces};
    w.state.AimShown = kTrue;
    w.state.Pocket0X = 5;
    OnMouseEvent(w.state, platform, 0, kLeftButtonUp);
    EXPECT_EQ(w.state.PocketX[0], 5);  // the clear got as far as the overlay
    EXPECT_EQ(options.reads, 1);       // and the right-button step still ran

    ThrowingOptions unreadable;
    Platform second{w.desktop, w.desktop, w.pump, w.cursor, w.overlay, unreadable, w.shell, w.surfaces};
    // With the mode unreadable, a right release must not end in an aim, and the left release after
    // it must still leave none shown.
    OnMouseEvent(w.state, second, 0, kRightButtonUp);
    OnMouseEvent(w.state, second, 0, kLeftButtonUp);
    EXPECT_FALSE(w.state.AimShown);
}

}  // namespace
}  // namespace qjx
