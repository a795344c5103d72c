/*
 * Measures the cost of a bare frame copy, which the benchmarks use as their unit, and converts a
 * benchmark loop's time into that unit. frame_copy_seconds takes the median per-copy time over
 * nine batches of 200 copies. CopyRatio takes one such figure when it is built and another in
 * report(), and divides the time per iteration by their mean.
 */
#include "frame_copy.h"

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/frame.h"

namespace tk::bench {
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double frame_copy_seconds() {
  constexpr int BATCHES = 9, COPIES = 200;
  static std::vector<uint8_t> from(FRAME_BYTES, 7), to(FRAME_BYTES);
  double per_copy[BATCHES];
  for (double& seconds : per_copy) {
    const double start = cpu_seconds();
    for (int i = 0; i < COPIES; ++i) {
      benchmark::DoNotOptimize(from.data());
      std::memcpy(to.data(), from.data(), FRAME_BYTES);
      benchmark::ClobberMemory();
    }
    seconds = (cpu_seconds() - start) / COPIES;
  }
  // nth_element moves the fifth of the nine timings into the middle slot, so a single batch slowed
  // by the machine cannot shift the result.
  std::nth_element(per_copy, per_copy + BATCHES / 2, per_copy + BATCHES);
  return per_copy[BATCHES / 2];
}

CopyRatio::CopyRatio() : copy_before_(frame_copy_seconds()), start_(cpu_seconds()) {}

double CopyRatio::report(benchmark::State& state) const {
  const double per_iteration = (cpu_seconds() - start_) / static_cast<double>(state.iterations());
  const double copy = (copy_before_ + frame_copy_seconds()) / 2;
  state.counters["x_copy"] = per_iteration / copy;
  state.counters["copy_ns"] = copy * 1e9;
  return per_iteration;
}

}  // namespace tk::bench
