// The passes in plain C++, for any processor.
#include "core/frame.h"
#include "display/pass_kernels.h"

namespace tk {
namespace {

void look_up_pairs(uint8_t* out, const uint8_t* high, const uint8_t* low, uint8_t high_add, uint8_t low_add,
                   const uint8_t* table) {
  for (int i = 0; i < FRAME_BYTES; ++i) {
    const uint8_t h = static_cast<uint8_t>(high[i] + high_add), l = static_cast<uint8_t>(low[i] + low_add);
    out[i] = table[h << 8 | l];
  }
}

void look_up_words(uint8_t* f, const uint8_t* table) {
  for (int i = 0; i < FRAME_BYTES; i += 2) {
    const int w = (f[i + 1] << 8) | f[i];
    f[i] = table[w * 2];
    f[i + 1] = table[w * 2 + 1];
  }
}

void look_up_lens(uint8_t* out, const uint8_t* xmap, const uint8_t* ymap, const uint8_t* lens) {
  for (int i = 0; i < FRAME_BYTES; ++i) out[i] = lens[(ymap[i] * 320 + xmap[i]) & 0xFFFF];
}

void overlay(uint8_t* frame, const uint8_t* picture) {
  // Stored whether or not it changes, so that the compiler may do it a
  // vector at a time.
  for (int i = 0; i < FRAME_BYTES; ++i) frame[i] = picture[i] ? picture[i] : frame[i];
}

}  // namespace

const PassKernels SCALAR_PASSES{look_up_pairs, look_up_words, look_up_lens, overlay};

}  // namespace tk
