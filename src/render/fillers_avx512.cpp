// The fillers on processors with AVX-512: the rows between two edges that
// keep to their sides are found sixteen at a time, and each span's texels
// are gathered sixteen at a time, the last ones under a mask.
// GCC 12's own AVX-512 headers start some results from deliberately
// undefined registers and then warn about them.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "core/byte_gather.h"
#include "core/frame.h"
#include "render/filler_kernels.h"
#include "render/raster.h"
#include "render/texture.h"

namespace tk {
namespace {

using raster::Edge;
using raster::Ends;

enum class Kind { Plain, Keyed, Faded, Blended };

// What a span reads besides the page.
struct Source {
  const uint8_t* page;
  const uint8_t* table;  // blended
  uint8_t threshold;     // faded
};

TK_AVX512 inline __m512i lanes() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

// Masks of the first n lanes, all when n is larger.  (The bit-clearing
// instruction reads only the low byte of its count.)
TK_AVX512 inline __mmask16 first_lanes16(int32_t n) {
  return static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<uint32_t>(std::min(n, 16))));
}
TK_AVX512 inline __mmask64 first_lanes64(int32_t n) {
  return _bzhi_u64(~uint64_t{0}, static_cast<uint32_t>(std::min(n, 64)));
}

// acc, acc + step, ... acc + 15 step, wrapping.
TK_AVX512 inline __m512i ramp(int32_t acc, int32_t step) {
  return _mm512_add_epi32(_mm512_set1_epi32(acc), _mm512_mullo_epi32(lanes(), _mm512_set1_epi32(step)));
}

TK_AVX512 inline __m512i times16(int32_t step) {
  return _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(step) * 16u));
}

// The n texels of a short span one at a time.  The low 24 bits of u and v
// share a register, v's 16 bits above u's, so that one addition steps
// both: u's carries gather in the 16 bits between, which a span never
// fills.  Bits 16 to 23 of each, the page index, come out in one move.
template <Kind K>
TK_AVX512 inline void draw_short_span(uint8_t* out, int32_t n, int32_t u, int32_t v, int32_t du, int32_t dv,
                                      const Source& src) {
  auto pack = [](int32_t uu, int32_t vv) {
    return static_cast<uint64_t>(static_cast<uint32_t>(vv) & 0xFFFFFFu) << 40 | (static_cast<uint32_t>(uu) & 0xFFFFFFu);
  };
  uint64_t at = pack(u, v);
  const uint64_t step = pack(du, dv);
  const uint8_t* const page = src.page;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t t = static_cast<uint32_t>(_pext_u64(at, 0xFF00000000FF0000ull));
    if constexpr (K == Kind::Plain) out[i] = page[t];
    if constexpr (K == Kind::Keyed) {
      if (const uint8_t texel = page[t]) out[i] = texel;
    }
    if constexpr (K == Kind::Faded) {
      if (page[t + PAGE_BYTES] <= src.threshold) out[i] = page[t];
    }
    if constexpr (K == Kind::Blended) out[i] = src.table[out[i] * 256 + page[t]];
    at += step;
  }
}

// Below this many pixels a gather costs more than it saves.
constexpr int32_t GATHERED_SPAN = 8;

// The n texels of one span, sixteen at a time.
template <Kind K>
TK_AVX512 inline void draw_span(uint8_t* out, int32_t n, int32_t u, int32_t v, int32_t du, int32_t dv,
                                const Source& src) {
  if (n < GATHERED_SPAN) return draw_short_span<K>(out, n, u, v, du, dv, src);
  __m512i uu = ramp(u, du), vv = ramp(v, dv);
  const __m512i du16 = times16(du), dv16 = times16(dv);
  const __m512i row_byte = _mm512_set1_epi32(0xFF00);
  for (int32_t i = 0; i < n; i += 16) {
    const __mmask16 inside = first_lanes16(n - i);
    // The page index is the two bytes (v, u): (v >> 8) & 0xFF00 | (u >> 16) & 0xFF.
    const __m512i texel = _mm512_ternarylogic_epi32(_mm512_srli_epi32(vv, 8), _mm512_srli_epi32(uu, 16), row_byte, 0xE4);
    const __m512i t = gather_bytes(src.page, texel);
    __mmask16 store = inside;
    __m512i pixels = t;
    if constexpr (K == Kind::Keyed) store &= _mm512_test_epi32_mask(t, _mm512_set1_epi32(0xFF));
    if constexpr (K == Kind::Faded) {
      const __m512i mask = _mm512_and_si512(gather_bytes(src.page + PAGE_BYTES, texel), _mm512_set1_epi32(0xFF));
      store &= _mm512_cmple_epu32_mask(mask, _mm512_set1_epi32(src.threshold));
    }
    if constexpr (K == Kind::Blended) {
      const __m512i below = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(inside, out + i));
      const __m512i pair = _mm512_or_si512(_mm512_slli_epi32(below, 8), _mm512_and_si512(t, _mm512_set1_epi32(0xFF)));
      pixels = gather_bytes(src.table, pair);
    }
    _mm_mask_storeu_epi8(out + i, store, _mm512_cvtepi32_epi8(pixels));
    uu = _mm512_add_epi32(uu, du16);
    vv = _mm512_add_epi32(vv, dv16);
  }
}

template <Kind K>
struct TexturedRows {
  uint8_t* target;
  int32_t clip_left, clip_right;
  Source src;

  TK_AVX512 void row(int32_t y, const Ends& ends) const {
    const raster::Span s = raster::textured_span(ends, clip_left, clip_right);
    if (s.n > 0) draw_span<K>(target + y * FRAME_WIDTH + s.from, s.n, s.u, s.v, s.du, s.dv, src);
  }

  TK_AVX512 void sided(const Edge& l, const Edge& r, int32_t y, int32_t end) const {
    __m512i lx = ramp(l.x, l.dx), lu = ramp(l.u, l.du), lv = ramp(l.v, l.dv);
    __m512i rx = ramp(r.x, r.dx), ru = ramp(r.u, r.du), rv = ramp(r.v, r.dv);
    const __m512i cl = _mm512_set1_epi32(clip_left), cr = _mm512_set1_epi32(clip_right);
    alignas(64) int32_t xl[16], xr[16], from[16], ul[16], vl[16], ur[16], vr[16];
    for (; y <= end; y += 16) {
      const __mmask16 rows = first_lanes16(end - y + 1);
      const __m512i left = _mm512_srai_epi32(lx, 16), right = _mm512_srai_epi32(rx, 16);
      const __m512i start = _mm512_max_epi32(left, cl);
      uint32_t drawn = rows & _mm512_cmpgt_epi32_mask(_mm512_min_epi32(right, cr), start);
      if (drawn) {
        _mm512_store_si512(xl, left);
        _mm512_store_si512(xr, right);
        _mm512_store_si512(from, start);
        _mm512_store_si512(ul, _mm512_srai_epi32(lu, 16));
        _mm512_store_si512(vl, _mm512_srai_epi32(lv, 16));
        _mm512_store_si512(ur, _mm512_srai_epi32(ru, 16));
        _mm512_store_si512(vr, _mm512_srai_epi32(rv, 16));
        do {
          const int k = __builtin_ctz(drawn);
          drawn &= drawn - 1;
          const int32_t to = std::min(xr[k], clip_right), w = xr[k] - xl[k];
          const int32_t du = fixed_divide(static_cast<int16_t>(ur[k] - ul[k]), w);
          const int32_t dv = fixed_divide(static_cast<int16_t>(vr[k] - vl[k]), w);
          const int32_t skip = from[k] - xl[k];
          draw_span<K>(target + (y + k) * FRAME_WIDTH + from[k], to - from[k], ul[k] * 65536 + du * skip,
                       vl[k] * 65536 + dv * skip, du, dv, src);
        } while (drawn);
      }
      lx = _mm512_add_epi32(lx, times16(l.dx));
      lu = _mm512_add_epi32(lu, times16(l.du));
      lv = _mm512_add_epi32(lv, times16(l.dv));
      rx = _mm512_add_epi32(rx, times16(r.dx));
      ru = _mm512_add_epi32(ru, times16(r.du));
      rv = _mm512_add_epi32(rv, times16(r.dv));
    }
  }
};

template <Kind K>
TK_AVX512 void fill_kind(FillState& fill, uint8_t* target, const uint8_t* table, uint8_t threshold) {
  TexturedRows<K> rows{target, fill.clip_left, fill.clip_right, {fill.fill_texture, table, threshold}};
  raster::walk_triangle<true>(fill, rows);
}

TK_AVX512 void textured(FillState& fill, uint8_t* target) { fill_kind<Kind::Plain>(fill, target, nullptr, 0); }
TK_AVX512 void keyed(FillState& fill, uint8_t* target) { fill_kind<Kind::Keyed>(fill, target, nullptr, 0); }
TK_AVX512 void faded(FillState& fill, uint8_t* target, uint8_t threshold) {
  fill_kind<Kind::Faded>(fill, target, nullptr, threshold);
}
TK_AVX512 void blended(FillState& fill, uint8_t* target, const uint8_t* table) {
  fill_kind<Kind::Blended>(fill, target, table, 0);
}

// A run of one colour, 64 pixels a store.
TK_AVX512 inline void fill_run(uint8_t* out, int32_t n, __m512i colour) {
  for (int32_t i = 0; i < n; i += 64)
    _mm512_mask_storeu_epi8(out + i, first_lanes64(n - i), colour);
}

struct FlatRows {
  uint8_t* target;
  int32_t clip_left, clip_right;
  uint8_t colour;

  TK_AVX512 void row(int32_t y, const Ends& ends) const {
    const int32_t from = std::max(ends.left, clip_left), to = std::min(ends.right, clip_right);
    if (to > from) fill_run(target + y * FRAME_WIDTH + from, to - from, _mm512_set1_epi8(static_cast<char>(colour)));
  }

  TK_AVX512 void sided(const Edge& l, const Edge& r, int32_t y, int32_t end) const {
    __m512i lx = ramp(l.x, l.dx), rx = ramp(r.x, r.dx);
    const __m512i cl = _mm512_set1_epi32(clip_left), cr = _mm512_set1_epi32(clip_right);
    const __m512i fill_colour = _mm512_set1_epi8(static_cast<char>(colour));
    alignas(64) int32_t from[16], count[16];
    for (; y <= end; y += 16) {
      const __mmask16 rows = first_lanes16(end - y + 1);
      const __m512i start = _mm512_max_epi32(_mm512_srai_epi32(lx, 16), cl);
      const __m512i n = _mm512_sub_epi32(_mm512_min_epi32(_mm512_srai_epi32(rx, 16), cr), start);
      uint32_t drawn = rows & _mm512_cmpgt_epi32_mask(n, _mm512_setzero_si512());
      if (drawn) {
        _mm512_store_si512(from, start);
        _mm512_store_si512(count, n);
        do {
          const int k = __builtin_ctz(drawn);
          drawn &= drawn - 1;
          fill_run(target + (y + k) * FRAME_WIDTH + from[k], count[k], fill_colour);
        } while (drawn);
      }
      lx = _mm512_add_epi32(lx, times16(l.dx));
      rx = _mm512_add_epi32(rx, times16(r.dx));
    }
  }
};

TK_AVX512 void flat(FillState& fill, uint8_t* target) {
  FlatRows rows{target, fill.clip_left, fill.clip_right, fill.fill_color};
  raster::walk_triangle<false>(fill, rows);
}

}  // namespace

const FillerKernels AVX512_FILLERS{textured, keyed, faded, blended, flat};

}  // namespace tk
