// The colour tables of a scene's set-up, each beside the plain search over
// all 256 palette entries that defines it.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "display/color_tables.h"
#include "engine/context.h"
#include "engine/setup.h"
#include "platform/headless.h"

namespace tk {
namespace {

struct Bench {
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx = std::make_unique<Context>(platform);
  std::vector<uint8_t> palette = std::vector<uint8_t>(768);
  Bench() {
    init_engine_state(*ctx);
    ctx->mem.blur_table = ctx->mem.texture_memory.get() + 10 * 65536;
    // A picture-like palette: ramps of a few hues.
    for (int i = 0; i < 256; ++i) {
      const int ramp = i / 32, level = (i % 32) * 2;
      palette[i * 3] = static_cast<uint8_t>(ramp & 1 ? level : level / 3);
      palette[i * 3 + 1] = static_cast<uint8_t>(ramp & 2 ? level : level / 2);
      palette[i * 3 + 2] = static_cast<uint8_t>(ramp & 4 ? level : level / 4);
    }
    ctx->current_palette = palette.data();
  }
};

void reference_blur2(const uint8_t* p, uint8_t* t) {
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      t[a * 256 + b] = find_nearest_color(p, (p[a * 3] + p[b * 3]) >> 1, (p[a * 3 + 1] + p[b * 3 + 1]) >> 1,
                                          (p[a * 3 + 2] + p[b * 3 + 2]) >> 1);
}

void reference_transparency(const uint8_t* p, uint8_t* t) {
  auto mix = [](int c, int k) {
    const int v = ((c * (255 - k) + 63 * k) / 256) & 0xFF;
    return static_cast<uint8_t>(v > 63 ? 63 : v);
  };
  for (int k = 0; k < 256; ++k)
    for (int c = 0; c < 256; ++c)
      t[c * 256 + k] = find_nearest_color(p, mix(p[c * 3], k), mix(p[c * 3 + 1], k), mix(p[c * 3 + 2], k));
}

void BM_Blur2Table(benchmark::State& state) {
  Bench b;
  for (auto _ : state) build_blur2_table(*b.ctx);
}
BENCHMARK(BM_Blur2Table)->Unit(benchmark::kMillisecond);

void BM_Blur2TableReference(benchmark::State& state) {
  Bench b;
  std::vector<uint8_t> t(65536);
  for (auto _ : state) reference_blur2(b.palette.data(), t.data());
}
BENCHMARK(BM_Blur2TableReference)->Unit(benchmark::kMillisecond);

void BM_TransparencyTable(benchmark::State& state) {
  Bench b;
  for (auto _ : state) transparency_table_build(*b.ctx, 63, 63, 63);
}
BENCHMARK(BM_TransparencyTable)->Unit(benchmark::kMillisecond);

void BM_TransparencyTableReference(benchmark::State& state) {
  Bench b;
  std::vector<uint8_t> t(65536);
  for (auto _ : state) reference_transparency(b.palette.data(), t.data());
}
BENCHMARK(BM_TransparencyTableReference)->Unit(benchmark::kMillisecond);

void BM_Blur1Table(benchmark::State& state) {
  Bench b;
  for (auto _ : state) build_blur1_table(*b.ctx, 4);
}
BENCHMARK(BM_Blur1Table)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
