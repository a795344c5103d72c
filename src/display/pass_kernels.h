// The inner loops of the full-screen passes, one set per instruction set.
// Each sweeps the 64000 pixels of a frame; every set gives the same bytes.
#pragma once

#include <cstdint>

#include "core/vector_path.h"

namespace tk {

struct PassKernels {
  // out[i] = table[(high[i] + high_add) << 8 | (low[i] + low_add)], the two
  // sums taken in bytes; out may be high or low itself.
  void (*look_up_pairs)(uint8_t* out, const uint8_t* high, const uint8_t* low, uint8_t high_add, uint8_t low_add,
                        const uint8_t* table);
  // Each pair of pixels, read as a little-endian 16-bit word w, becomes the
  // word at table + 2w.
  void (*look_up_words)(uint8_t* frame, const uint8_t* table);
  // out[i] = lens[(ymap[i] * 320 + xmap[i]) & 0xFFFF].
  void (*look_up_lens)(uint8_t* out, const uint8_t* xmap, const uint8_t* ymap, const uint8_t* lens);
  // The picture's non-zero pixels over the frame.
  void (*overlay)(uint8_t* frame, const uint8_t* picture);
};

extern const PassKernels SCALAR_PASSES;
extern const PassKernels AVX2_PASSES;
extern const PassKernels AVX512_PASSES;

// The kernels of a path, null when this processor cannot run it.
const PassKernels* pass_kernels(VectorPath path);
// The kernels of the chosen path.
const PassKernels& chosen_pass_kernels();

}  // namespace tk
