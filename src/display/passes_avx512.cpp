// The passes sixteen gathered pixels at a time, on processors with
// AVX-512 (foundation, byte and word, and vector length).
// GCC 12's own AVX-512 headers start some results from deliberately
// undefined registers and then warn about them.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "core/byte_gather.h"
#include "core/frame.h"
#include "display/pass_kernels.h"

namespace tk {
namespace {

// Sixteen bytes from p, each in a 32-bit lane.
TK_AVX512 inline __m512i widen16(const uint8_t* p) {
  return _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

TK_AVX512 inline void store_low_bytes(uint8_t* out, __m512i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_cvtepi32_epi8(v));
}

TK_AVX512 void look_up_pairs(uint8_t* out, const uint8_t* high, const uint8_t* low, uint8_t high_add,
                             uint8_t low_add, const uint8_t* table) {
  const __m512i byte = _mm512_set1_epi32(0xFF);
  const __m512i add_h = _mm512_set1_epi32(high_add), add_l = _mm512_set1_epi32(low_add);
  for (int i = 0; i < FRAME_BYTES; i += 64) {
    __m512i v[4];
    for (int k = 0; k < 4; ++k) {
      const __m512i h = _mm512_and_si512(_mm512_add_epi32(widen16(high + i + 16 * k), add_h), byte);
      const __m512i l = _mm512_and_si512(_mm512_add_epi32(widen16(low + i + 16 * k), add_l), byte);
      v[k] = gather_bytes(table, _mm512_or_si512(_mm512_slli_epi32(h, 8), l));
    }
    for (int k = 0; k < 4; ++k) store_low_bytes(out + i + 16 * k, v[k]);
  }
}

TK_AVX512 void look_up_words(uint8_t* frame, const uint8_t* table) {
  // The last word would read two bytes past the table: its lanes take it
  // from a register instead.
  const __m512i last_word = _mm512_set1_epi32(table[131070] | table[131071] << 8);
  const __m512i word = _mm512_set1_epi32(0xFFFF);
  for (int i = 0; i < FRAME_BYTES; i += 64) {
    __m512i g[2];
    for (int k = 0; k < 2; ++k) {
      const __m512i w =
          _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i + 32 * k)));
      const __mmask16 inside = _mm512_cmpneq_epi32_mask(w, word);
      g[k] = _mm512_mask_i32gather_epi32(last_word, inside, w, table, 2);
    }
    for (int k = 0; k < 2; ++k)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i + 32 * k), _mm512_cvtepi32_epi16(g[k]));
  }
}

TK_AVX512 void look_up_lens(uint8_t* out, const uint8_t* xmap, const uint8_t* ymap, const uint8_t* lens) {
  const __m512i low16 = _mm512_set1_epi32(0xFFFF);
  for (int i = 0; i < FRAME_BYTES; i += 64) {
    __m512i v[4];
    for (int k = 0; k < 4; ++k) {
      const __m512i y = widen16(ymap + i + 16 * k), x = widen16(xmap + i + 16 * k);
      const __m512i y320 = _mm512_add_epi32(_mm512_slli_epi32(y, 8), _mm512_slli_epi32(y, 6));
      v[k] = gather_bytes(lens, _mm512_and_si512(_mm512_add_epi32(y320, x), low16));
    }
    for (int k = 0; k < 4; ++k) store_low_bytes(out + i + 16 * k, v[k]);
  }
}

TK_AVX512 void overlay(uint8_t* frame, const uint8_t* picture) {
  for (int i = 0; i < FRAME_BYTES; i += 64) {
    const __m512i p = _mm512_loadu_si512(picture + i);
    _mm512_mask_storeu_epi8(frame + i, _mm512_test_epi8_mask(p, p), p);
  }
}

}  // namespace

const PassKernels AVX512_PASSES{look_up_pairs, look_up_words, look_up_lens, overlay};

}  // namespace tk
