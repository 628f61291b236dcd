// The overlay's screen record on the enlarged table's overlay (1024 x 588): a resting aim's frame compared
// with what the surface shows (every tick), the same frame painted again over its whole reach, and a
// preview of a few long lines that follows the cursor, painted through its pixel runs with the pixels it
// leaves lingering.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/screen_record.h"

namespace qjx {
namespace {

constexpr int kW = 1024, kH = 588;
constexpr std::uint32_t kWhite = 0x00FFFFFF, kRed = 0x00FF0000;

struct Overlay {
    std::vector<std::uint32_t> image = std::vector<std::uint32_t>(std::size_t(kW) * kH, kOverlayKeyPixel);
    ScreenRecord record;
    std::uint64_t now = 100'000;
    Overlay() {
        record.Resize(kW, kH, now);
        record.Moved(Point{200, 100}, true, now);
    }
    ImageRows Rows() const { return ImageRows{image.data(), kW, kH}; }
    // A one-pixel line by steps along its longer axis, with its runs when it is the preview's.
    void Line(int x1, int y1, int x2, int y2, std::uint32_t pixel, bool preview) {
        const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (int i = 0; i <= n; ++i) {
            const int x = x1 + (x2 - x1) * i / std::max(n, 1), y = y1 + (y2 - y1) * i / std::max(n, 1);
            if (x >= 0 && y >= 0 && x < kW && y < kH) image[std::size_t(y) * kW + x] = pixel;
        }
        if (preview) record.LineRuns(x1, y1, x2, y2);
    }
    // The aim: two lines across the table and a short one across the ball.
    void Aim() {
        Line(100, 100, 900, 500, kRed, false);
        Line(500, 40, 520, 560, kRed, false);
        Line(480, 280, 540, 280, kRed, false);
    }
};

void BM_RestingAimCompared(benchmark::State& state) {
    Overlay o;
    o.Aim();
    o.record.Painted(Rect{0, 0, kW, kH}, o.Rows(), Rect{0, 0, kW, kH}, o.now);
    for (auto _ : state) benchmark::DoNotOptimize(o.record.Shows(Rect{0, 0, kW, kH}, o.Rows()));
}
BENCHMARK(BM_RestingAimCompared);

void BM_RestingAimPaintedAgain(benchmark::State& state) {
    Overlay o;
    o.Aim();
    for (auto _ : state)
        benchmark::DoNotOptimize(o.record.Painted(Rect{0, 0, kW, kH}, o.Rows(), Rect{100, 40, 901, 561}, o.now));
}
BENCHMARK(BM_RestingAimPaintedAgain);

// Each iteration moves the preview's three lines by a pixel: the old ones erased, the new ones drawn and
// painted through their runs, a frame (16 ms) later than the last, so about 60 paints' pixels linger.
void BM_PreviewFollowingTheCursor(benchmark::State& state) {
    Overlay o;
    o.Aim();
    o.record.Painted(Rect{0, 0, kW, kH}, o.Rows(), Rect{0, 0, kW, kH}, o.now);
    int dx = 0;
    auto preview = [&](int at, std::uint32_t pixel) {
        o.Line(300 + at, 300, 900, 50 + at, pixel, pixel != kOverlayKeyPixel);
        o.Line(300 + at, 300, 60, 560, pixel, pixel != kOverlayKeyPixel);
        o.Line(900, 50 + at, 1000, 400, pixel, pixel != kOverlayKeyPixel);
    };
    for (auto _ : state) {
        o.record.NextPreview();
        preview(dx % 200, kOverlayKeyPixel);
        o.Aim();  // what the old preview covered of the aim comes back
        ++dx;
        preview(dx % 200, kWhite);
        o.now += 16;
        benchmark::DoNotOptimize(o.record.PaintedRuns(o.Rows(), Rect{100, 40, 901, 561}, Rect{0, 0, kW, kH}, o.now));
    }
    state.counters["lingering"] = double(o.record.LingeringCount());
}
BENCHMARK(BM_PreviewFollowingTheCursor);

}  // namespace
}  // namespace qjx
