// The yardstick every figure is given against: one copy of a 64000-byte
// frame, measured in the same run and on the same clock as the benchmark
// (process CPU time), just before and just after it.  A loaded machine
// slows both alike, so the ratio holds where the times do not.
#pragma once

#include <benchmark/benchmark.h>

namespace tk::bench {

// CPU seconds one frame copy takes now: the median of a few batches.
double frame_copy_seconds();

// CPU seconds used by the process so far.
double cpu_seconds();

// Measures the copy on construction, then starts its own clock on the
// benchmark's loop; report() stops it, measures the copy again and sets
// the "x_copy" counter: the CPU time of an iteration in frame copies.
// It returns that CPU time, in seconds.
class CopyRatio {
 public:
  CopyRatio();
  double report(benchmark::State& state) const;

 private:
  double copy_before_;
  double start_;
};

}  // namespace tk::bench
