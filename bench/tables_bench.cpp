// The colour tables of a scene's set-up, each against the plain search over
// all 256 palette entries that defines it, timed in the same run: the
// "x_plain" counter is how many times faster the build is.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "bench_engine.h"
#include "display/color_tables.h"
#include "frame_copy.h"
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

// The median of three timings of the plain search.
double plain_seconds(const std::function<void()>& plain) {
  double t[3];
  for (double& s : t) {
    const double start = bench::cpu_seconds();
    plain();
    s = bench::cpu_seconds() - start;
  }
  std::sort(t, t + 3);
  return t[1];
}

void run_table(benchmark::State& state, const std::function<void()>& build, const std::function<void()>& plain) {
  const double before = plain ? plain_seconds(plain) : 0;
  bench::CopyRatio ratio;
  for (auto _ : state) build();
  const double per_build = ratio.report(state);
  if (plain) {
    const double reference = (before + plain_seconds(plain)) / 2;
    state.counters["x_plain"] = reference / per_build;
    state.counters["plain_ms"] = reference * 1e3;
  }
}

void BM_Blur2Table(benchmark::State& state) {
  Bench b;
  run_table(
      state, [&] { build_blur2_table(b.ctx->mem.blur_table, b.palette.data()); },
      [&] { benchmark::DoNotOptimize(reference::blur2_table(b.palette.data())); });
}
BENCHMARK(BM_Blur2Table)->Unit(benchmark::kMillisecond);

void BM_TransparencyTable(benchmark::State& state) {
  Bench b;
  run_table(
      state, [&] { transparency_table_build(b.ctx->mem.transparency_table.get(), b.palette.data(), 63, 63, 63); },
      [&] { benchmark::DoNotOptimize(reference::transparency_table(b.palette.data(), 63, 63, 63)); });
}
BENCHMARK(BM_TransparencyTable)->Unit(benchmark::kMillisecond);

void BM_Blur1Table(benchmark::State& state) {
  Bench b;
  run_table(state, [&] { build_blur1_table(b.ctx->mem.blur_table, b.palette.data(), 4); }, {});
}
BENCHMARK(BM_Blur1Table)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tk
