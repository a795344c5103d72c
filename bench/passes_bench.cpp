// The full-screen passes, each one sweep over a 320x200 frame, on frames
// of random pixels and random maps, in frame copies.  The passes with
// versions for several instruction sets run each version this processor
// has, named after it; the engine uses the fastest.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/frame.h"
#include "core/vector_path.h"
#include "display/backgrounds.h"
#include "display/pass_kernels.h"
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

// A pass through one path's kernels, as the pass's public function calls
// the chosen path's.
template <class Pass>
void run_kernel(benchmark::State& state, VectorPath path, Pass pass) {
  const PassKernels* kernels = pass_kernels(path);
  if (!kernels) {
    state.SkipWithError("this processor lacks the instruction set");
    return;
  }
  run_pass(state, [&](Inputs& in) { pass(*kernels, in); });
}

void BM_Blur1Pass(benchmark::State& state, VectorPath path) {
  run_kernel(state, path, [](const PassKernels& k, Inputs& in) { k.look_up_words(in.target.data(), in.table.data()); });
}

void BM_Blur2Pass(benchmark::State& state, VectorPath path) {
  run_kernel(state, path, [](const PassKernels& k, Inputs& in) {
    k.look_up_pairs(in.target.data(), in.target.data(), in.other.data(), 0, 0, in.table.data());
  });
}

void BM_DeformedBackground(benchmark::State& state, VectorPath path) {
  uint8_t phase = 0;
  run_kernel(state, path, [&](const PassKernels& k, Inputs& in) {
    k.look_up_pairs(in.target.data(), in.maps.data() + FRAME_BYTES, in.maps.data(), phase, phase, in.picture.data());
    ++phase;
  });
}

void BM_FloorLight(benchmark::State& state, VectorPath path) {
  run_kernel(state, path, [](const PassKernels& k, Inputs& in) {
    k.look_up_pairs(in.target.data(), in.target.data(), in.logo.data(), 0, 0, in.table.data());
  });
}

void BM_Magnifier(benchmark::State& state, VectorPath path) {
  run_kernel(state, path, [](const PassKernels& k, Inputs& in) {
    k.look_up_lens(in.target.data(), in.maps.data(), in.maps.data() + FRAME_BYTES, in.picture.data());
  });
}

void BM_LogoOverlay(benchmark::State& state, VectorPath path) {
  run_kernel(state, path, [](const PassKernels& k, Inputs& in) { k.overlay(in.target.data(), in.logo.data()); });
}

#define EVERY_PATH(pass)                                      \
  BENCHMARK_CAPTURE(pass, scalar, VectorPath::Scalar);        \
  BENCHMARK_CAPTURE(pass, avx2, VectorPath::Avx2);            \
  BENCHMARK_CAPTURE(pass, avx512, VectorPath::Avx512)

EVERY_PATH(BM_Blur1Pass);
EVERY_PATH(BM_Blur2Pass);
EVERY_PATH(BM_DeformedBackground);
EVERY_PATH(BM_FloorLight);
EVERY_PATH(BM_Magnifier);
EVERY_PATH(BM_LogoOverlay);

}  // namespace
}  // namespace tk
