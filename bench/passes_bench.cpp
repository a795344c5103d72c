// The full-screen passes, each one sweep over a 320x200 frame, on frames
// of random pixels and random maps, in frame copies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/frame.h"
#include "display/backgrounds.h"
#include "display/color_tables.h"
#include "display/vga.h"
#include "frame_copy.h"

namespace tk {
namespace {

std::vector<uint8_t> random_bytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// A frame, a source picture or maps, and a table, all random; the logo is
// zero (transparent) on about half its pixels, in runs as a drawn logo has.
struct Inputs {
  std::vector<uint8_t> target = random_bytes(FRAME_BYTES, 1);
  std::vector<uint8_t> other = random_bytes(FRAME_BYTES, 2);
  std::vector<uint8_t> maps = random_bytes(2 * FRAME_BYTES, 3);
  std::vector<uint8_t> picture = random_bytes(640 * 400, 4);
  std::vector<uint8_t> table = random_bytes(2 * 65536, 5);  // the blur one's 16-bit entries use both halves
  std::vector<uint8_t> logo = random_bytes(FRAME_BYTES, 6);
  Inputs() {
    for (int i = 0; i < FRAME_BYTES; ++i)
      if ((i / 7 + i / 320) % 2) logo[i] = 0;
  }
};

template <class Pass>
void run_pass(benchmark::State& state, Pass pass) {
  Inputs in;
  bench::CopyRatio ratio;
  for (auto _ : state) {
    pass(in);
    benchmark::DoNotOptimize(in.target.data());
    benchmark::ClobberMemory();
  }
  ratio.report(state);
}

void BM_FrameCopy(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { draw_static_background(in.target.data(), in.other.data()); });
}
BENCHMARK(BM_FrameCopy);

void BM_Clear(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { clear_frame(in.target.data()); });
}
BENCHMARK(BM_Clear);

void BM_StaticBackground(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { draw_static_background(in.target.data(), in.picture.data()); });
}
BENCHMARK(BM_StaticBackground);

void BM_ScrollBackground(benchmark::State& state) {
  int column = 0;
  run_pass(state, [&](Inputs& in) {
    draw_scroll_background(in.target.data(), in.picture.data(), column++ % 640, 640 * 100);
  });
}
BENCHMARK(BM_ScrollBackground);

void BM_Blur1Pass(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { blur1_pass(in.target.data(), in.table.data()); });
}
BENCHMARK(BM_Blur1Pass);

void BM_Blur2Pass(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { blur2_pass(in.target.data(), in.other.data(), in.table.data()); });
}
BENCHMARK(BM_Blur2Pass);

void BM_DeformedBackground(benchmark::State& state) {
  uint8_t phase = 0;
  run_pass(state, [&](Inputs& in) {
    draw_deformed_background(in.target.data(), in.maps.data(), in.picture.data(), phase, phase);
    ++phase;
  });
}
BENCHMARK(BM_DeformedBackground);

void BM_FloorLight(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { blend_floor_light(in.target.data(), in.other.data(), in.table.data()); });
}
BENCHMARK(BM_FloorLight);

void BM_Magnifier(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { apply_loupe(in.target.data(), in.maps.data(), in.picture.data()); });
}
BENCHMARK(BM_Magnifier);

void BM_LogoOverlay(benchmark::State& state) {
  run_pass(state, [](Inputs& in) { draw_logo_overlay(in.target.data(), in.logo.data()); });
}
BENCHMARK(BM_LogoOverlay);

}  // namespace
}  // namespace tk
