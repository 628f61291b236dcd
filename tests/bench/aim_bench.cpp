// One aim on an in-memory enlarged 8/9-ball window (1024 x 768, table 1024 x 588): the locate with its
// screen copy, and the contact points, drawing and cursor placement after it. The message pump does
// nothing, so the figures are the aim's own work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "aim/aim_solver.h"
#include "aim/ball_locator.h"
#include "aim/locator_capture.h"
#include "core/display_scale.h"
#include "fakes.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

// The window sits away from the screen's origin, so a mix-up of window-relative and screen
// coordinates shows up as a missed ball instead of going unnoticed.
constexpr int kLeft = 60, kTop = 40, kWidth = 1024, kHeight = 768;

// The screen, copied a row at a time as a blit would.
struct MemoryScreen : ScreenCapture {
    Image screen{1920, 1080, 0x101010};
    bool Capture(const Rect& r, Image& into) override {
        // The copy starts out all zero, so whatever part of the rectangle lies off the screen
        // stays 0.
        into = Image(r.Width(), r.Height(), 0);
        // Columns are clipped once for all rows. With r.left = -5, x0 is 0 and each row is written
        // from destination column x0 - r.left = 5.
        const int x0 = std::max(r.left, 0), x1 = std::min(r.right, screen.width);
        // The x0 < x1 test matters: for a rectangle wholly beside the screen x1 - x0 is negative,
        // and as a std::size_t it would become a huge memcpy length.
        for (int y = 0; y < into.height && x0 < x1; ++y) {
            const int sy = r.top + y;
            if (sy < 0 || sy >= screen.height) continue;
            std::memcpy(&into.pixels[std::size_t(y) * into.width + std::size_t(x0 - r.left)],
                        &screen.pixels[std::size_t(sy) * screen.width + std::size_t(x0)], sizeof(Colour) * std::size_t(x1 - x0));
        }
        // A rectangle entirely off the screen still counts as a successful capture, of zeros.
        return true;
    }
};

struct NoPump : MessagePump {
    void Yield() override {}
};
// Moves are dropped, so an aim that places the cursor does not change where the next iteration
// starts.
struct StillCursor : Cursor {
    Point at;
    Point Position() override { return at; }
    void MoveTo(int, int) override {}
};
// Paints nothing. The figures hold the cost of issuing the shapes, not of rasterising them.
struct CountingOverlay : Overlay {
    int calls = 0;
    void Clear() override { ++calls; }
    void Line(float, float, float, float, Colour) override { ++calls; }
    void Circle(float, float, float, Colour) override { ++calls; }
    void Text(float, float, const std::wstring&, Colour) override { ++calls; }
    void Show() override { ++calls; }
    void Place(int, int, int, int) override {}
};

// A hand-built equivalent of what tracking leaves behind, so no tick has to run. `platform` is
// built from the members above it and must stay declared after them.
struct Bench {
    AimState state;
    fake::Desktop desktop;
    MemoryScreen screen;
    NoPump pump;
    StillCursor cursor;
    CountingOverlay overlay;
    fake::Options options;
    fake::Shell shell;
    Surfaces surfaces;
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces};

    Bench() {
        FillBallRadiusTable(state);
        state.TableKind = PoolEnlarged;
        state.GameLeft = kLeft;
        state.GameTop = kTop;
        surfaces.captureWidth = kWidth;
        surfaces.captureHeight = kHeight;
        Image bare(1024, 588);
        // The low byte varies from pixel to pixel, so the cloth is not flat: at (10, 20), 70 + 260
        // = 330, and 330 & 0xFF = 0x4A gives 0x20604A.
        for (int y = 0; y < bare.height; ++y)
            for (int x = 0; x < bare.width; ++x) bare.At(x, y) = 0x206000u + Colour((x * 7 + y * 13) & 0xFF);
        // Stored before the ball is drawn, and the ball goes to the screen only, so within the
        // table the ball is the sole difference between the two.
        surfaces.templates[PoolEnlarged] = bare;
        // The table covers the top 588 rows of the window; the 180 below it get a plain grey.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                screen.screen.At(kLeft + x, kTop + y) = bare.Contains(x, y) ? bare.At(x, y) : 0x303030;
        // A ball of the table's size, a little off-centre under the cursor.
        for (int y = -16; y <= 16; ++y)
            for (int x = -16; x <= 16; ++x)
                if (x * x + y * y <= 15 * 15 + 8) screen.screen.At(kLeft + 400 + x, kTop + 300 + y) = 0xF0F0F0;
        // Same index order as FillPockets: 1..3 are the top row from left to right, 4..6 the
        // bottom row, and 0 is a filler. The positions are this scene's own, not those of
        // kPocketGeometry.
        const int px[7] = {0, 30, 512, 994, 30, 512, 994}, py[7] = {0, 30, 20, 30, 560, 570, 560};
        for (int i = 0; i <= 6; ++i) {
            state.PocketX[i] = std::int16_t(px[i]);
            state.PocketY[i] = std::int16_t(py[i]);
        }
        // Off the ball's centre (400, 300) by (-5, +6): 25 + 36 = 61 is well within the 233 used
        // to draw it, so the cursor is on the ball.
        cursor.at = {kLeft + 395, kTop + 306};
        options.trigger = TriggerMode::Automatic;  // automatic: the size check runs too
    }
};

void BM_LocateBall(benchmark::State& s) {
    Bench b;
    for (auto _ : s) {
        benchmark::DoNotOptimize(LocateBall(b.state, b.platform, b.cursor.at));
        // A locate that finds nothing may end early and look fast, so it is reported as an error.
        if (!b.state.BallFound) s.SkipWithError("no ball found");
    }
}
BENCHMARK(BM_LocateBall);

void BM_ComputeAim(benchmark::State& s) {
    Bench b;
    for (auto _ : s) {
        ComputeAim(b.state, b.platform);
        if (!b.state.AimShown) s.SkipWithError("no aim made");
        // Cleared so that the check in the next iteration can only be met by that iteration's own
        // ComputeAim.
        b.state.AimShown = kFalse;
    }
}
BENCHMARK(BM_ComputeAim);

// For comparison: the same locate with a copy of the whole window.
void BM_LocateBallFullWindowCopy(benchmark::State& s) {
    Bench b;
    for (auto _ : s) {
        // Scene and cursor are those of BM_LocateBall, which leaves the way of capturing as the
        // difference between the two figures.
        benchmark::DoNotOptimize(LocateBallWith(b.state, b.platform, b.cursor.at, LocateCapture::FullWindow));
        if (!b.state.BallFound) s.SkipWithError("no ball found");
    }
}
BENCHMARK(BM_LocateBallFullWindowCopy);

// The stand-in's 8/9-ball table stretched by display scaling (the argument, in percent) with a ball at the
// logical (470, 250): the locate in physical pixels against the stretched bare table.
struct StretchedBench {
    AimState state;
    fake::Desktop desktop;
    MemoryScreen screen;
    NoPump pump;
    StillCursor cursor;
    CountingOverlay overlay;
    fake::Options options;
    fake::Shell shell;
    Surfaces surfaces;
    // Answers every kind and size with the one picture. Returning the shared pointer shares the
    // pixels, so a lookup adds no image copy to the timing.
    struct OneTable : ScaledTables {
        std::shared_ptr<const Image> picture;
        std::shared_ptr<const Image> Find(int, int, int) override { return picture; }
    } tables;
    Platform platform{desktop, screen, pump, cursor, overlay, options, shell, surfaces};

    explicit StretchedBench(int percent) {
        FillBallRadiusTable(state);
        // The scene with the ball is a copy of this one, and both are rendered at the same scale,
        // so the pictures compared differ only by the ball.
        const standin::Scene bare{PoolNormal, standin::Cloth::Green, std::nullopt, {}};
        standin::Scene scene = bare;
        scene.balls.push_back({470, 250, std::nullopt});
        const Image shown = standin::RenderStretched(scene, percent);
        tables.picture = std::make_shared<const Image>(standin::RenderStretched(bare, percent));
        // A plain pointer to a member of this same object: a copied or moved bench would still
        // point into the old one, so it is built in place and left there.
        surfaces.scaledTables = &tables;
        surfaces.templates[PoolNormal] = *tables.picture;  // at 100 % the template is compared with
        // Sized from the rendered window plus a margin on each side, because the default 1920 x
        // 1080 need not hold a window at 200 %.
        screen.screen = Image(shown.width + 2 * kLeft, shown.height + 2 * kTop, 0x101010);
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) screen.screen.At(kLeft + x, kTop + y) = shown.At(x, y);
        state.TableKind = PoolNormal;
        state.GameScalePercent = std::int16_t(percent);
        state.GameLeft = kLeft;
        state.GameTop = kTop;
        state.GameWidth = std::int16_t(shown.width);
        state.GameHeight = std::int16_t(shown.height);
        surfaces.captureWidth = shown.width;
        surfaces.captureHeight = shown.height;
        // The ball's centre is scaled but the offset (+3, -2) is in physical pixels, so the cursor
        // stays equally close to the centre at each scale.
        cursor.at = {kLeft + int(ToPhysical(470, percent)) + 3, kTop + int(ToPhysical(250, percent)) - 2};
        options.trigger = TriggerMode::Automatic;
    }
};

void BM_LocateBallStretched(benchmark::State& s) {
    StretchedBench b(int(s.range(0)));
    for (auto _ : s) {
        benchmark::DoNotOptimize(LocateBall(b.state, b.platform, b.cursor.at));
        if (!b.state.BallFound) s.SkipWithError("no ball found");
    }
}
// 100 is the unstretched baseline. At 200 the table has four times as many pixels, which shows how
// the locate's cost grows with the window.
BENCHMARK(BM_LocateBallStretched)->Arg(100)->Arg(125)->Arg(150)->Arg(200);

}  // namespace
}  // namespace qjx
