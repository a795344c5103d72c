// The passes eight gathered pixels at a time, on processors with AVX2.
#include "core/byte_gather.h"
#include "core/frame.h"
#include "display/pass_kernels.h"

namespace tk {
namespace {

// Eight bytes from p, each in a 32-bit lane.
TK_AVX2 inline __m256i widen8(const uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The low bytes of four vectors of eight lanes, in order, to out.
TK_AVX2 inline void store_low_bytes(uint8_t* out, const __m256i (&v)[4]) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i a = _mm256_packus_epi32(_mm256_and_si256(v[0], byte), _mm256_and_si256(v[1], byte));
  const __m256i b = _mm256_packus_epi32(_mm256_and_si256(v[2], byte), _mm256_and_si256(v[3], byte));
  // The packs work within each half: put the groups of four back in order.
  const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(a, b), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
}

TK_AVX2 void look_up_pairs(uint8_t* out, const uint8_t* high, const uint8_t* low, uint8_t high_add,
                           uint8_t low_add, const uint8_t* table) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i add_h = _mm256_set1_epi32(high_add), add_l = _mm256_set1_epi32(low_add);
  for (int i = 0; i < FRAME_BYTES; i += 32) {
    __m256i v[4];
    for (int k = 0; k < 4; ++k) {
      const __m256i h = _mm256_and_si256(_mm256_add_epi32(widen8(high + i + 8 * k), add_h), byte);
      const __m256i l = _mm256_and_si256(_mm256_add_epi32(widen8(low + i + 8 * k), add_l), byte);
      v[k] = gather_bytes(table, _mm256_or_si256(_mm256_slli_epi32(h, 8), l));
    }
    store_low_bytes(out + i, v);
  }
}

TK_AVX2 void look_up_words(uint8_t* frame, const uint8_t* table) {
  // The last word would read two bytes past the table: its lanes take it
  // from a register instead.
  const int last = table[131070] | table[131071] << 8;
  const __m256i last_word = _mm256_set1_epi32(last), all = _mm256_set1_epi32(-1);
  const __m256i word = _mm256_set1_epi32(0xFFFF);
  const auto* base = reinterpret_cast<const int*>(table);
  for (int i = 0; i < FRAME_BYTES; i += 32) {
    __m256i g[2];
    for (int k = 0; k < 2; ++k) {
      const __m256i w = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i + 16 * k)));
      const __m256i inside = _mm256_xor_si256(_mm256_cmpeq_epi32(w, word), all);
      g[k] = _mm256_and_si256(_mm256_mask_i32gather_epi32(last_word, base, w, inside, 2), word);
    }
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(g[0], g[1]), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), words);
  }
}

TK_AVX2 void look_up_lens(uint8_t* out, const uint8_t* xmap, const uint8_t* ymap, const uint8_t* lens) {
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  for (int i = 0; i < FRAME_BYTES; i += 32) {
    __m256i v[4];
    for (int k = 0; k < 4; ++k) {
      const __m256i y = widen8(ymap + i + 8 * k), x = widen8(xmap + i + 8 * k);
      const __m256i y320 = _mm256_add_epi32(_mm256_slli_epi32(y, 8), _mm256_slli_epi32(y, 6));
      v[k] = gather_bytes(lens, _mm256_and_si256(_mm256_add_epi32(y320, x), low16));
    }
    store_low_bytes(out + i, v);
  }
}

TK_AVX2 void overlay(uint8_t* frame, const uint8_t* picture) {
  for (int i = 0; i < FRAME_BYTES; i += 32) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(picture + i));
    const __m256i f = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(frame + i));
    const __m256i clear = _mm256_cmpeq_epi8(p, _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + i), _mm256_blendv_epi8(p, f, clear));
  }
}

}  // namespace

const PassKernels AVX2_PASSES{look_up_pairs, look_up_words, look_up_lens, overlay};

}  // namespace tk
