// Gathers of single bytes from a 65536-byte table (a colour table, a
// texture page, a frame's worth of pixels) with the vector gathers, which
// read four bytes at each index.  Where those four would run past the
// table's end, the lane reads the four bytes ending at its byte instead,
// so that no lane ever reads outside the table.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "core/vector_path.h"

namespace tk {

constexpr int GATHER_LAST_WHOLE = 65532;  // the last index whose four bytes lie inside

// table[index] for eight indices 0..65535, each in its lane's low byte
// (the other bytes are not cleared).
TK_AVX2 inline __m256i gather_bytes(const uint8_t* table, __m256i index) {
  const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(GATHER_LAST_WHOLE + 1), index);
  const auto* base = reinterpret_cast<const int*>(table);
  __m256i bytes = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, inside, 1);
  if (!_mm256_testc_si256(inside, _mm256_set1_epi32(-1))) [[unlikely]] {
    const __m256i outside = _mm256_xor_si256(inside, _mm256_set1_epi32(-1));
    const __m256i ending = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base,
                                                       _mm256_sub_epi32(index, _mm256_set1_epi32(3)), outside, 1);
    bytes = _mm256_blendv_epi8(bytes, _mm256_srli_epi32(ending, 24), outside);
  }
  return bytes;
}

// The same for sixteen indices, only in the lanes asked for (the others
// are zero).
TK_AVX512 inline __m512i gather_bytes(const uint8_t* table, __m512i index, __mmask16 lanes = 0xFFFF) {
  const __mmask16 inside = _mm512_mask_cmple_epi32_mask(lanes, index, _mm512_set1_epi32(GATHER_LAST_WHOLE));
  __m512i bytes = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), inside, index, table, 1);
  if (inside != lanes) [[unlikely]] {
    const __mmask16 outside = static_cast<__mmask16>(lanes & ~inside);
    const __m512i ending = _mm512_mask_i32gather_epi32(
        _mm512_setzero_si512(), outside, _mm512_sub_epi32(index, _mm512_set1_epi32(3)), table, 1);
    bytes = _mm512_mask_mov_epi32(bytes, outside, _mm512_srli_epi32(ending, 24));
  }
  return bytes;
}

}  // namespace tk
