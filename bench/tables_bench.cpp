// The colour tables of a scene's set-up, each beside the plain search over
// all 256 palette entries that defines it.
#include <benchmark/benchmark.h>

#include "display/color_tables.h"
#include "bench_engine.h"
#include "reference_tables.h"

namespace tk {
namespace {

// A picture-like palette: ramps of a few hues.
struct Bench : bench::Engine {
  Bench() {
    for (int i = 0; i < 256; ++i) {
      const int ramp = i / 32, level = (i % 32) * 2;
      palette[i * 3] = static_cast<uint8_t>(ramp & 1 ? level : level / 3);
      palette[i * 3 + 1] = static_cast<uint8_t>(ramp & 2 ? level : level / 2);
      palette[i * 3 + 2] = static_cast<uint8_t>(ramp & 4 ? level : level / 4);
    }
  }
};

void BM_Blur2Table(benchmark::State& state) {
  Bench b;
  for (auto _ : state) build_blur2_table(b.ctx->mem.blur_table, b.palette.data());
}
BENCHMARK(BM_Blur2Table)->Unit(benchmark::kMillisecond);

void BM_Blur2TableReference(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(reference::blur2_table(b.palette.data()));
}
BENCHMARK(BM_Blur2TableReference)->Unit(benchmark::kMillisecond);

void BM_TransparencyTable(benchmark::State& state) {
  Bench b;
  for (auto _ : state) transparency_table_build(b.ctx->mem.transparency_table.get(), b.palette.data(), 63, 63, 63);
}
BENCHMARK(BM_TransparencyTable)->Unit(benchmark::kMillisecond);

void BM_TransparencyTableReference(benchmark::State& state) {
  Bench b;
  for (auto _ : state) benchmark::DoNotOptimize(reference::transparency_table(b.palette.data(), 63, 63, 63));
}
BENCHMARK(BM_TransparencyTableReference)->Unit(benchmark::kMillisecond);

void BM_Blur1Table(benchmark::State& state) {
  Bench b;
  for (auto _ : state) build_blur1_table(b.ctx->mem.blur_table, b.palette.data(), 4);
}
BENCHMARK(BM_Blur1Table)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
