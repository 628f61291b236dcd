// Learning the table: one update with a picture of the enlarged 8/9-ball table (1024 x 588), drawn by
// the stand-in with balls in new places each time, and reading the learned picture back.
#include <benchmark/benchmark.h>

#include <vector>

#include "table/table_learner.h"
#include "table/templates.h"
#include "core/aim_state.h"
#include "standin/render/table_render.h"

namespace qjx {
namespace {

std::vector<Image> Pictures() {
    std::vector<Image> out;
    const int height = TemplateSizeOf(PoolEnlarged)->height;
    for (int i = 0; i < 8; ++i) {
        standin::Scene scene{PoolEnlarged, standin::Cloth::Green, std::nullopt, {}};
        for (int b = 0; b < 8; ++b) scene.balls.push_back({120 + 97 * ((b + i) % 9), 130 + 45 * ((b * 3 + i) % 8), {}});
        Image full = standin::RenderTable(scene);
        full.pixels.resize(std::size_t(full.width) * std::size_t(height));
        full.height = height;
        out.push_back(std::move(full));
    }
    return out;
}

void BM_LearnerUpdate(benchmark::State& state) {
    const auto size = *TemplateSizeOf(PoolEnlarged);
    const std::vector<Image> pictures = Pictures();
    TableLearner learner(size.width, size.height, LearnPlayingArea(PoolEnlarged));
    std::size_t i = 0;
    for (auto _ : state) {
        learner.Update(pictures[i++ % pictures.size()]);
        benchmark::DoNotOptimize(learner.SettledPercent());
    }
    state.counters["ready"] = learner.Ready() ? 1 : 0;
    state.counters["bytes"] = double(learner.MemoryBytes());
}
BENCHMARK(BM_LearnerUpdate)->Unit(benchmark::kMillisecond);

// The same update with QJX's window over the bottom-right quarter of the table's picture.
void BM_LearnerUpdateCovered(benchmark::State& state) {
    const auto size = *TemplateSizeOf(PoolEnlarged);
    const std::vector<Image> pictures = Pictures();
    const Rect covered[] = {{size.width / 2, size.height / 2, size.width, size.height}};
    TableLearner learner(size.width, size.height, LearnPlayingArea(PoolEnlarged));
    std::size_t i = 0;
    for (auto _ : state) {
        learner.Update(pictures[i++ % pictures.size()], covered);
        benchmark::DoNotOptimize(learner.SettledPercent());
    }
}
BENCHMARK(BM_LearnerUpdateCovered)->Unit(benchmark::kMillisecond);

// What a plain pass reaches over as many 32-bit slots as the table has pixels, adding one where the slot
// holds the pixel's value: the floor under any way of counting.
void BM_SlotPass(benchmark::State& state) {
    const std::vector<Image> pictures = Pictures();
    std::vector<std::uint32_t> slots(pictures[0].pixels.size(), 0);
    std::size_t k = 0;
    for (auto _ : state) {
        const Colour* in = pictures[k++ % pictures.size()].pixels.data();
        std::uint32_t* s = slots.data();
        for (std::size_t i = 0; i < slots.size(); ++i)
            s[i] = ((s[i] ^ in[i]) & 0xFFFFFFu) == 0 ? s[i] + (1u << 24) : (in[i] & 0xFFFFFFu);
        benchmark::DoNotOptimize(slots.data());
    }
}
BENCHMARK(BM_SlotPass)->Unit(benchmark::kMillisecond);

void BM_LearnedPicture(benchmark::State& state) {
    const auto size = *TemplateSizeOf(PoolEnlarged);
    const std::vector<Image> pictures = Pictures();
    TableLearner learner(size.width, size.height, LearnPlayingArea(PoolEnlarged));
    for (int i = 0; i < 40; ++i) learner.Update(pictures[std::size_t(i) % pictures.size()]);
    for (auto _ : state) benchmark::DoNotOptimize(learner.Picture());
}
BENCHMARK(BM_LearnedPicture)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qjx
