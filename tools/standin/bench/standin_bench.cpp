// How long the stand-in takes to draw a scene (each runtime scene line redraws it) and how long the
// program takes to read a stored template at start-up.
#include <benchmark/benchmark.h>

#include "table/bmp.h"
#include "table/templates.h"
#include "standin/render/table_render.h"

namespace {

using namespace qjx;

void BM_StandinRenderEnlargedPoolWithBalls(benchmark::State& state) {
    standin::Scene scene{4, standin::Cloth::Green, std::nullopt, {}};
    for (int i = 0; i < 16; ++i) scene.balls.push_back({150 + 45 * i, 300 + 7 * i, std::nullopt});
    for (auto _ : state) benchmark::DoNotOptimize(standin::RenderTable(scene));
}
BENCHMARK(BM_StandinRenderEnlargedPoolWithBalls)->Unit(benchmark::kMillisecond);

void BM_DecodeEnlargedPoolTemplate(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = EncodeBmp24(standin::RenderTemplate(4));
    for (auto _ : state) benchmark::DoNotOptimize(DecodeTemplate(4, bytes));
}
BENCHMARK(BM_DecodeEnlargedPoolTemplate)->Unit(benchmark::kMillisecond);

void BM_EncodeEnlargedPoolTemplate(benchmark::State& state) {
    const Image image = standin::RenderTemplate(4);
    for (auto _ : state) benchmark::DoNotOptimize(EncodeBmp24(image));
}
BENCHMARK(BM_EncodeEnlargedPoolTemplate)->Unit(benchmark::kMillisecond);

}  // namespace
