// The fillers on processors with AVX-512.  A triangle's rows are taken
// sixteen at a time, a row to a lane: each lane steps the three edges down
// to its row at once, crosses them in the walk's order to find the row's
// ends, and divides for the texture steps; then each row's texels are
// gathered sixteen at a time, the last ones under a mask.  The same ends,
// steps and texels as the walk a row at a time, without its branches.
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

enum class Kind { Plain, Keyed, Faded, Blended, Flat };

// What a span reads besides the page.
struct Source {
  const uint8_t* page;
  const uint8_t* table;  // blended
  uint8_t threshold;     // faded
  uint8_t colour;        // flat
};

TK_AVX512 inline __m512i lanes() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

// Masks of the first n lanes, all when n is larger.  (The bit-clearing
// instruction reads only the low byte of its count.)
TK_AVX512 inline __mmask16 first_lanes16(int32_t n) {
  return static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<uint32_t>(std::clamp(n, 0, 16))));
}
TK_AVX512 inline __mmask64 first_lanes64(int32_t n) {
  return _bzhi_u64(~uint64_t{0}, static_cast<uint32_t>(std::clamp(n, 0, 64)));
}

TK_AVX512 inline __m512i times(__m512i a, int32_t b) { return _mm512_mullo_epi32(a, _mm512_set1_epi32(b)); }

// Entries 0 to 63 of a reciprocal table, from four registers: the bit of
// 32 picks the pair, the low five bits the entry within it.
TK_AVX512 inline __m512i first_64(const uint32_t* table, __m512i w) {
  const __m512i low = _mm512_permutex2var_epi32(_mm512_loadu_si512(table), w, _mm512_loadu_si512(table + 16));
  const __m512i high = _mm512_permutex2var_epi32(_mm512_loadu_si512(table + 32), w, _mm512_loadu_si512(table + 48));
  return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(w, _mm512_set1_epi32(32)), low, high);
}

// (d * 65536) / w truncated, lane by lane, for 16-bit d, where `lanes`
// holds 1 <= w < RECIPROCAL_COUNTS: |d| times the reciprocal, high half
// and low half apart, as fixed_divide takes it in one 64-bit product.
// Rows under 64 pixels, nearly all of them, read the reciprocals from
// registers.
TK_AVX512 inline __m512i divide_fixed(__m512i d, __m512i w, __mmask16 lanes_ok) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i a = _mm512_abs_epi32(d);
  __m512i high, low;
  if (_mm512_mask_cmpge_epu32_mask(lanes_ok, w, _mm512_set1_epi32(64)) == 0) {
    high = first_64(FIXED_RECIPROCALS_HIGH.data(), w);
    low = first_64(FIXED_RECIPROCALS_LOW.data(), w);
  } else {
    high = _mm512_mask_i32gather_epi32(zero, lanes_ok, w, FIXED_RECIPROCALS_HIGH.data(), 4);
    low = _mm512_mask_i32gather_epi32(zero, lanes_ok, w, FIXED_RECIPROCALS_LOW.data(), 4);
  }
  // (a x low) >> 32 for even lanes and odd lanes, each a 64-bit product.
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(a, low), 32);
  const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(low, 32));
  const __m512i carried = _mm512_mask_blend_epi32(0xAAAA, even, odd);
  const __m512i q = _mm512_add_epi32(_mm512_mullo_epi32(a, high), carried);
  return _mm512_mask_sub_epi32(q, _mm512_cmplt_epi32_mask(d, zero), zero, q);
}

// Sixteen pixels' new bytes from their texture coordinates, for the lanes
// in `drawn`; `below` holds the bytes they lie on (blended only).  The
// lanes to write come back in `store`.
template <Kind K>
TK_AVX512 inline __m128i sixteen_pixels(__m512i uu, __m512i vv, __mmask16 drawn, __m128i below, const Source& src,
                                        __mmask16& store) {
  // The page index is the two bytes (v, u): (v >> 8) & 0xFF00 | (u >> 16) & 0xFF.
  const __m512i texel = _mm512_ternarylogic_epi32(_mm512_srli_epi32(vv, 8), _mm512_srli_epi32(uu, 16),
                                                  _mm512_set1_epi32(0xFF00), 0xE4);
  const __m512i t = gather_bytes(src.page, texel, drawn);
  store = drawn;
  if constexpr (K == Kind::Keyed) store &= _mm512_test_epi32_mask(t, _mm512_set1_epi32(0xFF));
  if constexpr (K == Kind::Faded) {
    const __m512i mask = _mm512_and_si512(gather_bytes(src.page + PAGE_BYTES, texel, drawn), _mm512_set1_epi32(0xFF));
    store &= _mm512_cmple_epu32_mask(mask, _mm512_set1_epi32(src.threshold));
  }
  if constexpr (K == Kind::Blended) {
    const __m512i pair = _mm512_or_si512(_mm512_slli_epi32(_mm512_cvtepu8_epi32(below), 8),
                                         _mm512_and_si512(t, _mm512_set1_epi32(0xFF)));
    return _mm512_cvtepi32_epi8(gather_bytes(src.table, pair, drawn));
  }
  return _mm512_cvtepi32_epi8(t);
}

// The n pixels of one span from out, sixteen at a time.
template <Kind K>
TK_AVX512 inline void draw_span(uint8_t* out, int32_t n, int32_t u, int32_t v, int32_t du, int32_t dv,
                                const Source& src) {
  if constexpr (K == Kind::Flat) {
    const __m512i colour = _mm512_set1_epi8(static_cast<char>(src.colour));
    for (int32_t i = 0; i < n; i += 64) _mm512_mask_storeu_epi8(out + i, first_lanes64(n - i), colour);
    return;
  }
  __m512i uu = _mm512_add_epi32(_mm512_set1_epi32(u), times(lanes(), du));
  __m512i vv = _mm512_add_epi32(_mm512_set1_epi32(v), times(lanes(), dv));
  const __m512i du16 = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du) * 16u));
  const __m512i dv16 = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv) * 16u));
  for (int32_t i = 0; i < n; i += 16) {
    const __mmask16 inside = first_lanes16(n - i);
    __m128i below = _mm_setzero_si128();
    if constexpr (K == Kind::Blended) below = _mm_maskz_loadu_epi8(inside, out + i);
    __mmask16 store;
    const __m128i bytes = sixteen_pixels<K>(uu, vv, inside, below, src, store);
    _mm_mask_storeu_epi8(out + i, store, bytes);
    uu = _mm512_add_epi32(uu, du16);
    vv = _mm512_add_epi32(vv, dv16);
  }
}

// Two spans of at most eight pixels each in one gather: the first in the
// low eight lanes, the second in the high eight.  `b` is at least a row
// into the frame, so eight bytes before it still lie inside.
template <Kind K>
TK_AVX512 inline void draw_two_short_spans(uint8_t* a, int32_t na, int32_t ua, int32_t va, int32_t dua, int32_t dva,
                                           uint8_t* b, int32_t nb, int32_t ub, int32_t vb, int32_t dub, int32_t dvb,
                                           const Source& src) {
  constexpr __mmask16 SECOND = 0xFF00;
  const __m512i along = _mm512_and_si512(lanes(), _mm512_set1_epi32(7));
  const __m512i du = _mm512_mask_blend_epi32(SECOND, _mm512_set1_epi32(dua), _mm512_set1_epi32(dub));
  const __m512i dv = _mm512_mask_blend_epi32(SECOND, _mm512_set1_epi32(dva), _mm512_set1_epi32(dvb));
  const __m512i uu = _mm512_add_epi32(_mm512_mask_blend_epi32(SECOND, _mm512_set1_epi32(ua), _mm512_set1_epi32(ub)),
                                      _mm512_mullo_epi32(along, du));
  const __m512i vv = _mm512_add_epi32(_mm512_mask_blend_epi32(SECOND, _mm512_set1_epi32(va), _mm512_set1_epi32(vb)),
                                      _mm512_mullo_epi32(along, dv));
  const __mmask16 first = first_lanes16(na), second = static_cast<__mmask16>(first_lanes16(nb) << 8);
  __m128i below = _mm_setzero_si128();
  if constexpr (K == Kind::Blended)
    below = _mm_or_si128(_mm_maskz_loadu_epi8(first, a), _mm_maskz_loadu_epi8(second, b - 8));
  __mmask16 store;
  const __m128i bytes = sixteen_pixels<K>(uu, vv, first | second, below, src, store);
  _mm_mask_storeu_epi8(a, store & first, bytes);
  _mm_mask_storeu_epi8(b - 8, store & second, bytes);
}

// An edge from corner s to corner e: the rows it crosses, its
// accumulators at s and its steps.
struct Edge {
  int32_t top, bottom;
  int32_t x, u, v;
  int32_t dx, du, dv;
};

template <bool Textured>
TK_AVX512 inline Edge edge(const FillVertex& s, const FillVertex& e) {
  const raster::Edge g = raster::edge_at<Textured>(s, e, s.y);
  return {s.y, e.y, g.x, g.u, g.v, g.dx, g.du, g.dv};
}

// The ends of sixteen rows, as the walk leaves them.
struct RowEnds {
  __m512i left, right, left_u, left_v, right_u, right_v;
};

// The edge at the rows `row`, crossing those of them in `rows` it spans.
template <bool Textured>
TK_AVX512 inline void cross(RowEnds& ends, const Edge& g, __m512i row, __mmask16 rows) {
  const __mmask16 crossed = rows & _mm512_cmpge_epi32_mask(row, _mm512_set1_epi32(g.top)) &
                            _mm512_cmple_epi32_mask(row, _mm512_set1_epi32(g.bottom));
  const __m512i k = _mm512_sub_epi32(row, _mm512_set1_epi32(g.top));
  // Accumulators `k` steps down: the same wrapped sums the single steps make.
  const __m512i x = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(g.x), times(k, g.dx)), 16);
  const __mmask16 left = crossed & _mm512_cmplt_epi32_mask(x, ends.left);
  const __mmask16 right = crossed & _mm512_cmpge_epi32_mask(x, ends.right);
  ends.left = _mm512_mask_mov_epi32(ends.left, left, x);
  ends.right = _mm512_mask_mov_epi32(ends.right, right, x);
  if constexpr (Textured) {
    const __m512i u = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(g.u), times(k, g.du)), 16);
    const __m512i v = _mm512_srai_epi32(_mm512_add_epi32(_mm512_set1_epi32(g.v), times(k, g.dv)), 16);
    ends.left_u = _mm512_mask_mov_epi32(ends.left_u, left, u);
    ends.left_v = _mm512_mask_mov_epi32(ends.left_v, left, v);
    ends.right_u = _mm512_mask_mov_epi32(ends.right_u, right, u);
    ends.right_v = _mm512_mask_mov_epi32(ends.right_v, right, v);
  }
}

// The low 16 bits of each lane, sign-extended.
TK_AVX512 inline __m512i low16(__m512i a) { return _mm512_srai_epi32(_mm512_slli_epi32(a, 16), 16); }

// Sixteen rows' spans after the window's cut, a row to a lane: the first
// column, the pixel count and, textured, the texture coordinates at the
// first pixel and their steps.
struct RowSpans {
  __m512i start, n, u, v, du, dv;
};

// The spans of rows y to y+15, those up to `last`; returns the lanes with
// pixels to draw.
template <bool Textured>
TK_AVX512 inline uint32_t row_spans(const Edge (&edges)[3], int32_t y, int32_t last, const FillState& f,
                                    RowSpans& s) {
  const __m512i clip_left = _mm512_set1_epi32(f.clip_left), clip_right = _mm512_set1_epi32(f.clip_right);
  const __m512i row = _mm512_add_epi32(_mm512_set1_epi32(y), lanes());
  const __mmask16 rows = first_lanes16(last - y + 1);
  RowEnds ends{clip_right, clip_left, {}, {}, {}, {}};
  if constexpr (Textured) ends.left_u = ends.left_v = ends.right_u = ends.right_v = _mm512_setzero_si512();
  for (const Edge& g : edges) cross<Textured>(ends, g, row, rows);
  s.start = _mm512_max_epi32(ends.left, clip_left);
  s.n = _mm512_sub_epi32(_mm512_min_epi32(ends.right, clip_right), s.start);
  const uint32_t drawn = rows & _mm512_cmpgt_epi32_mask(s.n, _mm512_setzero_si512());
  if (!Textured || !drawn) return drawn;
  // Steps across the whole row, before the window cuts it.
  const __m512i w = _mm512_sub_epi32(ends.right, ends.left);
  const __mmask16 near =
      static_cast<__mmask16>(drawn) & _mm512_cmplt_epi32_mask(w, _mm512_set1_epi32(RECIPROCAL_COUNTS));
  s.du = divide_fixed(low16(_mm512_sub_epi32(ends.right_u, ends.left_u)), w, near);
  s.dv = divide_fixed(low16(_mm512_sub_epi32(ends.right_v, ends.left_v)), w, near);
  s.u = _mm512_slli_epi32(ends.left_u, 16);
  s.v = _mm512_slli_epi32(ends.left_v, 16);
  const __m512i skip = _mm512_sub_epi32(s.start, ends.left);
  if (_mm512_mask_test_epi32_mask(static_cast<__mmask16>(drawn), skip, skip)) {
    // Rows the window's left side cuts.
    s.u = _mm512_add_epi32(s.u, _mm512_mullo_epi32(s.du, skip));
    s.v = _mm512_add_epi32(s.v, _mm512_mullo_epi32(s.dv, skip));
  }
  if (const uint32_t wide = drawn & ~near) [[unlikely]] {
    // Rows a thousand pixels wide and more, far outside the window.
    alignas(64) int32_t left[16], right[16], lu[16], lv[16], ru[16], rv[16], u0[16], v0[16], du[16], dv[16];
    _mm512_store_si512(left, ends.left);
    _mm512_store_si512(right, ends.right);
    _mm512_store_si512(lu, ends.left_u);
    _mm512_store_si512(lv, ends.left_v);
    _mm512_store_si512(ru, ends.right_u);
    _mm512_store_si512(rv, ends.right_v);
    _mm512_store_si512(u0, s.u);
    _mm512_store_si512(v0, s.v);
    _mm512_store_si512(du, s.du);
    _mm512_store_si512(dv, s.dv);
    for (uint32_t m = wide; m; m &= m - 1) {
      const int k = __builtin_ctz(m);
      const raster::Ends e{left[k], right[k], static_cast<int16_t>(lu[k]), static_cast<int16_t>(lv[k]),
                           static_cast<int16_t>(ru[k]), static_cast<int16_t>(rv[k])};
      const raster::Span span = raster::textured_span(e, f.clip_left, f.clip_right);
      u0[k] = span.u;
      v0[k] = span.v;
      du[k] = span.du;
      dv[k] = span.dv;
    }
    s.u = _mm512_load_si512(u0);
    s.v = _mm512_load_si512(v0);
    s.du = _mm512_load_si512(du);
    s.dv = _mm512_load_si512(dv);
  }
  return drawn;
}

// Rows y to y + 15 of a triangle, their spans found: those in `drawn`.
template <Kind K>
TK_AVX512 void draw_block(const RowSpans& s, uint32_t drawn, int32_t y, uint8_t* target, const Source& src) {
  constexpr bool TEXTURED = K != Kind::Flat;
  alignas(64) int32_t from[16], count[16], u0[16], v0[16], du[16], dv[16];
  _mm512_store_si512(from, s.start);
  _mm512_store_si512(count, s.n);
  if constexpr (TEXTURED) {
    _mm512_store_si512(u0, s.u);
    _mm512_store_si512(v0, s.v);
    _mm512_store_si512(du, s.du);
    _mm512_store_si512(dv, s.dv);
    // Rows of at most eight pixels go two to a gather, in a loop that
    // knows its length beforehand; the others one at a time.  Rows of
    // one triangle never share a pixel, so their order is free.
    const __mmask16 short_rows = static_cast<__mmask16>(drawn) & _mm512_cmple_epi32_mask(s.n, _mm512_set1_epi32(8));
    alignas(64) int32_t order[16];
    _mm512_store_si512(order, _mm512_maskz_compress_epi32(short_rows, lanes()));
    const int shorts = __builtin_popcount(short_rows);
    for (int j = 0; j < shorts; j += 2) {
      const int k = order[j], l = order[j + 1];
      uint8_t* a = target + (y + k) * FRAME_WIDTH + from[k];
      // Without a second row, the high lanes write nothing.
      const bool pair = j + 1 < shorts;
      uint8_t* b = pair ? target + (y + l) * FRAME_WIDTH + from[l] : a + 8;
      draw_two_short_spans<K>(a, count[k], u0[k], v0[k], du[k], dv[k], b, pair ? count[l] : 0, u0[l], v0[l], du[l],
                              dv[l], src);
    }
    drawn &= ~uint32_t{short_rows};
  }
  for (; drawn; drawn &= drawn - 1) {
    const int k = __builtin_ctz(drawn);
    draw_span<K>(target + (y + k) * FRAME_WIDTH + from[k], count[k], u0[k], v0[k], du[k], dv[k], src);
  }
}

// The rows `first` to `last` of a triangle whose edges, in the walk's
// order, are set up.
template <Kind K>
TK_AVX512 void draw_rows(const Edge (&edges)[3], int32_t first, int32_t last, const FillState& f, uint8_t* target,
                         const Source& src) {
  for (int32_t y = first; y <= last; y += 16) {
    RowSpans s;
    const uint32_t drawn = row_spans<K != Kind::Flat>(edges, y, last, f, s);
    if (drawn) draw_block<K>(s, drawn, y, target, src);
  }
}

// Spans cut into pieces of at most eight pixels, queued to be drawn two to
// a gather: a run of triangles of one textured kind and page, each
// triangle's pieces after those of the triangles before it.  These kinds
// draw nothing that depends on the pixels below, so two pieces in one
// gather draw what they would one after the other, the second's stores
// landing last.
struct Pieces {
  static constexpr int CAPACITY = 512;
  static constexpr int LONG_ROW = 24;  // a block with a longer row skips the queue
  // Offset in the frame of the first pixel, pixels, texture coordinates
  // at the first pixel and their steps; 16 more for whole-register stores.
  alignas(64) int32_t at[CAPACITY + 16], n[CAPACITY + 16], u[CAPACITY + 16], v[CAPACITY + 16],
      du[CAPACITY + 16], dv[CAPACITY + 16];
  int count = 0;
  Kind kind = Kind::Plain;
  const uint8_t* page = nullptr;
};

// u + lane x du for the lanes' places 0 to 7 within their pieces, wrapping
// as repeated steps do, by shifts instead of the slow multiplication.
TK_AVX512 inline __m512i along_piece(__m512i u, __m512i du) {
  u = _mm512_mask_add_epi32(u, 0xAAAA, u, du);
  u = _mm512_mask_add_epi32(u, 0xCCCC, u, _mm512_slli_epi32(du, 1));
  return _mm512_mask_add_epi32(u, 0xF0F0, u, _mm512_slli_epi32(du, 2));
}

// Pieces j and j + 1 of a queue array: j's in the low eight lanes, the
// other's in the high eight.
TK_AVX512 inline __m512i two_pieces(const int32_t* values, int j) {
  const __m512i half = _mm512_srli_epi32(lanes(), 3);
  return _mm512_permutexvar_epi32(half, _mm512_castsi128_si512(_mm_loadl_epi64(
                                            reinterpret_cast<const __m128i*>(values + j))));
}

template <Kind K>
TK_AVX512 void draw_pieces(Pieces& q, uint8_t* target, const Source& src) {
  const int count = q.count;
  q.count = 0;
  // An odd piece out goes with an empty one, which stores nothing.
  q.at[count] = 8;
  q.n[count] = q.u[count] = q.v[count] = q.du[count] = q.dv[count] = 0;
  const __m512i along = _mm512_and_si512(lanes(), _mm512_set1_epi32(7));
  for (int j = 0; j < count; j += 2) {
    const __m512i uu = along_piece(two_pieces(q.u, j), two_pieces(q.du, j));
    const __m512i vv = along_piece(two_pieces(q.v, j), two_pieces(q.dv, j));
    const __mmask16 inside = _mm512_cmpgt_epi32_mask(two_pieces(q.n, j), along);
    __mmask16 store;
    const __m128i bytes = sixteen_pixels<K>(uu, vv, inside, _mm_setzero_si128(), src, store);
    _mm_mask_storeu_epi8(target + q.at[j], store & 0x00FF, bytes);
    _mm_mask_storeu_epi8(target + q.at[j + 1] - 8, store & 0xFF00, bytes);
  }
}

TK_AVX512 void draw_queue(Pieces& q, uint8_t* target, uint8_t threshold) {
  if (q.count == 0) return;
  const Source src{q.page, nullptr, threshold, 0};
  switch (q.kind) {
    case Kind::Keyed: return draw_pieces<Kind::Keyed>(q, target, src);
    case Kind::Faded: return draw_pieces<Kind::Faded>(q, target, src);
    default: return draw_pieces<Kind::Plain>(q, target, src);
  }
}

// A triangle's rows, whose edges are set up, queued as pieces.
template <Kind K>
TK_AVX512 void queue_rows(const Edge (&edges)[3], int32_t first, int32_t last, const FillState& f, Pieces& q,
                          uint8_t* target, const Source& src) {
  for (int32_t y = first; y <= last; y += 16) {
    RowSpans s;
    __mmask16 pieces = static_cast<__mmask16>(row_spans<true>(edges, y, last, f, s));
    if (_mm512_mask_cmpgt_epi32_mask(pieces, s.n, _mm512_set1_epi32(Pieces::LONG_ROW))) {
      // Long rows are drawn a whole gather at a time, after what the queue
      // holds.
      draw_queue(q, target, src.threshold);
      draw_block<K>(s, pieces, y, target, src);
      continue;
    }
    const __m512i row = _mm512_add_epi32(_mm512_set1_epi32(y), lanes());
    __m512i at = _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(row, 8), _mm512_slli_epi32(row, 6)), s.start);
    __m512i n = s.n, u = s.u, v = s.v;
    const __m512i eight = _mm512_set1_epi32(8), du8 = _mm512_slli_epi32(s.du, 3), dv8 = _mm512_slli_epi32(s.dv, 3);
    while (pieces) {
      if (q.count > Pieces::CAPACITY - 16) draw_pieces<K>(q, target, src);
      const int c = q.count;
      _mm512_storeu_si512(q.at + c, _mm512_maskz_compress_epi32(pieces, at));
      _mm512_storeu_si512(q.n + c, _mm512_maskz_compress_epi32(pieces, _mm512_min_epi32(n, eight)));
      _mm512_storeu_si512(q.u + c, _mm512_maskz_compress_epi32(pieces, u));
      _mm512_storeu_si512(q.v + c, _mm512_maskz_compress_epi32(pieces, v));
      _mm512_storeu_si512(q.du + c, _mm512_maskz_compress_epi32(pieces, s.du));
      _mm512_storeu_si512(q.dv + c, _mm512_maskz_compress_epi32(pieces, s.dv));
      q.count = c + __builtin_popcount(pieces);
      at = _mm512_add_epi32(at, eight);
      n = _mm512_sub_epi32(n, eight);
      u = _mm512_add_epi32(u, du8);
      v = _mm512_add_epi32(v, dv8);
      pieces &= _mm512_cmpgt_epi32_mask(n, _mm512_setzero_si512());
    }
  }
}

template <Kind K>
TK_AVX512 void fill_triangle(FillState& f, uint8_t* target, const Source& src) {
  constexpr bool TEXTURED = K != Kind::Flat;
  int32_t first, last;
  if (!raster::prepare(f, first, last)) return;
  const FillVertex* c = f.fill_vertices;
  // The walk's order: corner 0 to 1, 0 to 2, 1 to 2.
  const Edge edges[3] = {edge<TEXTURED>(c[0], c[1]), edge<TEXTURED>(c[0], c[2]), edge<TEXTURED>(c[1], c[2])};
  draw_rows<K>(edges, first, last, f, target, src);
}

// Sixteen triangles of a batch as prepare and edge() leave them, a
// triangle to a lane.
struct SetUp {
  uint32_t drawn;   // triangles with rows to draw
  uint32_t placed;  // triangles inside the window, which set the span rows
  alignas(64) int32_t first[16], last[16], span_first[16], span_last[16];
  alignas(64) int32_t top[3][16], bottom[3][16], x[3][16], u[3][16], v[3][16], dx[3][16], du[3][16], dv[3][16];
};

// (d * 65536) / dy for 16-bit d, as the edges step: d * 65536 itself
// where dy is 0; dy is at most 65535.  Only the lanes in `lanes_in` count.
TK_AVX512 inline __m512i edge_step(__m512i d, __m512i dy, __mmask16 lanes_in) {
  const __mmask16 flat = _mm512_cmpeq_epi32_mask(dy, _mm512_setzero_si512());
  const __mmask16 far = lanes_in & _mm512_cmpge_epi32_mask(dy, _mm512_set1_epi32(RECIPROCAL_COUNTS));
  __m512i q = divide_fixed(d, dy, lanes_in & ~flat & ~far);
  q = _mm512_mask_mov_epi32(q, flat, _mm512_slli_epi32(d, 16));
  if (far) [[unlikely]] {
    alignas(64) int32_t quotient[16], numerator[16], count[16];
    _mm512_store_si512(quotient, q);
    _mm512_store_si512(numerator, d);
    _mm512_store_si512(count, dy);
    for (uint32_t m = far; m; m &= m - 1) {
      const int k = __builtin_ctz(m);
      quotient[k] = fixed_divide(numerator[k], count[k]);
    }
    q = _mm512_load_si512(quotient);
  }
  return q;
}

TK_AVX512 inline __m512i widen(const int16_t* p) {
  return _mm512_cvtepi16_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
}

// Corners i and j of each lane exchanged where i lies lower.
TK_AVX512 inline void exchange(__m512i (&x)[3], __m512i (&y)[3], __m512i (&u)[3], __m512i (&v)[3], int i, int j) {
  const __mmask16 m = _mm512_cmpgt_epi32_mask(y[i], y[j]);
  for (__m512i* field : {x, y, u, v}) {
    const __m512i a = field[i];
    field[i] = _mm512_mask_mov_epi32(field[i], m, field[j]);
    field[j] = _mm512_mask_mov_epi32(field[j], m, a);
  }
}

// Triangles at..at+15 of the batch, those in `lanes_in` present.
TK_AVX512 void set_up(const FillBatch& b, int at, __mmask16 lanes_in, const FillState& f, SetUp& s) {
  __m512i x[3], y[3], u[3], v[3];
  for (int c = 0; c < 3; ++c)
    x[c] = widen(b.x[c] + at), y[c] = widen(b.y[c] + at), u[c] = widen(b.u[c] + at), v[c] = widen(b.v[c] + at);
  const __m512i max_x = _mm512_max_epi32(_mm512_max_epi32(x[0], x[1]), x[2]);
  const __m512i min_x = _mm512_min_epi32(_mm512_min_epi32(x[0], x[1]), x[2]);
  const __mmask16 across = lanes_in & _mm512_cmpgt_epi32_mask(max_x, _mm512_set1_epi32(f.clip_left)) &
                           _mm512_cmple_epi32_mask(min_x, _mm512_set1_epi32(f.clip_right));
  // prepare's three exchanges.
  exchange(x, y, u, v, 0, 1);
  exchange(x, y, u, v, 1, 2);
  exchange(x, y, u, v, 0, 1);
  const __m512i clip_top = _mm512_set1_epi32(f.clip_top), clip_bottom = _mm512_set1_epi32(f.clip_bottom);
  s.placed = across & _mm512_cmple_epi32_mask(y[0], clip_bottom) & _mm512_cmpgt_epi32_mask(y[2], clip_top);
  const __m512i span_last = _mm512_min_epi32(y[2], clip_bottom);
  const __m512i first = _mm512_max_epi32(y[0], _mm512_add_epi32(clip_top, _mm512_set1_epi32(1)));
  s.drawn = s.placed & _mm512_cmple_epi32_mask(first, span_last);
  _mm512_store_si512(s.first, first);
  _mm512_store_si512(s.last, span_last);
  _mm512_store_si512(s.span_first, _mm512_max_epi32(y[0], clip_top));
  _mm512_store_si512(s.span_last, span_last);
  // The walk's order: corner 0 to 1, 0 to 2, 1 to 2.
  constexpr int FROM[3] = {0, 0, 1}, TO[3] = {1, 2, 2};
  const __mmask16 drawn = static_cast<__mmask16>(s.drawn);
  for (int g = 0; g < 3; ++g) {
    const int a = FROM[g], e = TO[g];
    const __m512i dy = _mm512_sub_epi32(y[e], y[a]);
    _mm512_store_si512(s.top[g], y[a]);
    _mm512_store_si512(s.bottom[g], y[e]);
    _mm512_store_si512(s.x[g], _mm512_slli_epi32(x[a], 16));
    _mm512_store_si512(s.u[g], _mm512_slli_epi32(u[a], 16));
    _mm512_store_si512(s.v[g], _mm512_slli_epi32(v[a], 16));
    _mm512_store_si512(s.dx[g], edge_step(low16(_mm512_sub_epi32(x[e], x[a])), dy, drawn));
    _mm512_store_si512(s.du[g], edge_step(low16(_mm512_sub_epi32(u[e], u[a])), dy, drawn));
    _mm512_store_si512(s.dv[g], edge_step(low16(_mm512_sub_epi32(v[e], v[a])), dy, drawn));
  }
}

TK_AVX512 void batch(FillState& f, uint8_t* target, const FillBatch& b, const FillTables& tables) {
  if (b.count == 0) return;
  SetUp s;
  Pieces queue;
  // Queues the triangle's pieces behind those of its run.
  auto queued = [&](Kind kind, const uint8_t* page) {
    if (queue.count && (queue.kind != kind || queue.page != page)) draw_queue(queue, target, tables.fade_threshold);
    queue.kind = kind;
    queue.page = page;
  };
  for (int at = 0; at < b.count; at += 16) {
    set_up(b, at, first_lanes16(b.count - at), f, s);
    for (uint32_t m = s.drawn; m; m &= m - 1) {
      const int k = __builtin_ctz(m), i = at + k;
      Edge edges[3];
      for (int g = 0; g < 3; ++g)
        edges[g] = {s.top[g][k], s.bottom[g][k], s.x[g][k], s.u[g][k], s.v[g][k], s.dx[g][k], s.du[g][k], s.dv[g][k]};
      const Source src{b.page[i], tables.transparency, tables.fade_threshold, b.colour[i]};
      switch (b.kind[i]) {
        case FillKind::Textured:
          queued(Kind::Plain, src.page);
          queue_rows<Kind::Plain>(edges, s.first[k], s.last[k], f, queue, target, src);
          break;
        case FillKind::Keyed:
          queued(Kind::Keyed, src.page);
          queue_rows<Kind::Keyed>(edges, s.first[k], s.last[k], f, queue, target, src);
          break;
        case FillKind::Faded:
          queued(Kind::Faded, src.page);
          queue_rows<Kind::Faded>(edges, s.first[k], s.last[k], f, queue, target, src);
          break;
        case FillKind::Blended:
          draw_queue(queue, target, tables.fade_threshold);
          draw_rows<Kind::Blended>(edges, s.first[k], s.last[k], f, target, src);
          break;
        case FillKind::Flat:
          draw_queue(queue, target, tables.fade_threshold);
          draw_rows<Kind::Flat>(edges, s.first[k], s.last[k], f, target, src);
          break;
      }
    }
    if (s.placed) {
      const int k = 31 - __builtin_clz(s.placed);
      f.span_first_row = static_cast<int16_t>(s.span_first[k]);
      f.span_last_row = static_cast<int16_t>(s.span_last[k]);
    }
  }
  draw_queue(queue, target, tables.fade_threshold);
  // The rest of the state the last triangle leaves: its corners, sorted
  // unless it lies beside the window, and the page and colour last set.
  FillState last = f;
  for (int c = 0; c < 3; ++c) last.fill_vertices[c] = b.corner(b.count - 1, c);
  int32_t first_row, last_row;
  raster::prepare(last, first_row, last_row);
  for (int c = 0; c < 3; ++c) f.fill_vertices[c] = last.fill_vertices[c];
  for (int i = b.count - 1; i >= 0; --i)
    if (b.kind[i] != FillKind::Flat) {
      f.fill_texture = b.page[i];
      break;
    }
  for (int i = b.count - 1; i >= 0; --i)
    if (b.kind[i] == FillKind::Flat) {
      f.fill_color = b.colour[i];
      break;
    }
}

// A row of the sprite to a gather: the rows are 320 bytes apart, so no
// row reads what another writes.
TK_AVX512 void sprite(uint8_t* target, const uint8_t* table, const uint8_t* sheet, int32_t offset, int32_t first) {
  for (int r = 0; r < 16; ++r) {
    uint8_t* row = target + offset + r * FRAME_WIDTH;
    const __mmask16 inside = first_lanes16(FRAME_BYTES - (offset + r * FRAME_WIDTH));
    if (!inside) return;
    const uint32_t from = (static_cast<uint32_t>(first) + static_cast<uint32_t>(r) * 256u) & 0xFFFF;
    __m512i above;
    if (from <= 65536 - 16) {
      above = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sheet + from)));
    } else {
      // The sheet's end: the row goes on at its start.
      const __m512i at = _mm512_and_si512(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(from)), lanes()),
                                          _mm512_set1_epi32(0xFFFF));
      above = _mm512_and_si512(gather_bytes(sheet, at), _mm512_set1_epi32(0xFF));
    }
    const __m512i below = _mm512_cvtepu8_epi32(_mm_maskz_loadu_epi8(inside, row));
    const __m512i pair = _mm512_or_si512(_mm512_slli_epi32(below, 8), above);
    _mm_mask_storeu_epi8(row, inside, _mm512_cvtepi32_epi8(gather_bytes(table, pair, inside)));
  }
}

TK_AVX512 void textured(FillState& fill, uint8_t* target) {
  fill_triangle<Kind::Plain>(fill, target, {fill.fill_texture, nullptr, 0, 0});
}
TK_AVX512 void keyed(FillState& fill, uint8_t* target) {
  fill_triangle<Kind::Keyed>(fill, target, {fill.fill_texture, nullptr, 0, 0});
}
TK_AVX512 void faded(FillState& fill, uint8_t* target, uint8_t threshold) {
  fill_triangle<Kind::Faded>(fill, target, {fill.fill_texture, nullptr, threshold, 0});
}
TK_AVX512 void blended(FillState& fill, uint8_t* target, const uint8_t* table) {
  fill_triangle<Kind::Blended>(fill, target, {fill.fill_texture, table, 0, 0});
}
TK_AVX512 void flat(FillState& fill, uint8_t* target) {
  fill_triangle<Kind::Flat>(fill, target, {nullptr, nullptr, 0, fill.fill_color});
}

}  // namespace

const FillerKernels AVX512_FILLERS{textured, keyed, faded, blended, flat, batch, sprite};

}  // namespace tk
