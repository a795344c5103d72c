// The geometry's loops sixteen points or faces at a time, on processors
// with AVX-512.  Points come as x, y, z triples: three vectors of sixteen
// are unwoven into one of each component, and woven back.  Faces come as
// triples of 16-bit corner numbers, unwoven the same way.
// GCC 12's own AVX-512 headers start some results from deliberately
// undefined registers and then warn about them.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <algorithm>
#include <array>

#include "render/camera.h"
#include "render/geometry_kernels.h"

namespace tk {
namespace {

using Lanes = std::array<int32_t, 16>;

// Component c of sixteen triples in three vectors a, b, c: first from a and
// b (the 32 words they hold), then the rest from c.
struct Unweave {
  Lanes from_ab, from_c;
};
constexpr Unweave unweave(int component) {
  Unweave u{};
  for (int k = 0; k < 16; ++k) {
    const int word = 3 * k + component;
    u.from_ab[k] = word < 32 ? word : 0;
    u.from_c[k] = word < 32 ? k : 16 + word - 32;
  }
  return u;
}
constexpr Unweave UNWEAVE[3] = {unweave(0), unweave(1), unweave(2)};

// Block b (words 16b to 16b + 15) of the triples from the x, y, z vectors:
// first from x and y, then z.
struct Weave {
  Lanes from_xy, from_z;
};
constexpr Weave weave(int block) {
  Weave w{};
  for (int j = 0; j < 16; ++j) {
    const int word = 16 * block + j, point = word / 3, component = word % 3;
    w.from_xy[j] = component == 1 ? 16 + point : point;
    w.from_z[j] = component == 2 ? 16 + point : j;
  }
  return w;
}
constexpr Weave WEAVE[3] = {weave(0), weave(1), weave(2)};

TK_AVX512 inline __m512i lanes_of(const Lanes& l) { return _mm512_loadu_si512(l.data()); }

TK_AVX512 inline __mmask16 first_lanes(int n) {
  return static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<uint32_t>(std::clamp(n, 0, 16))));
}

// Up to sixteen points' components from `count` points at p.
TK_AVX512 inline void load_points(const Vec3i* p, int count, __m512i (&xyz)[3]) {
  const int32_t* words = &p->x;
  const int n = 3 * count;
  __m512i block[3];
  for (int b = 0; b < 3; ++b) block[b] = _mm512_maskz_loadu_epi32(first_lanes(n - 16 * b), words + 16 * b);
  for (int c = 0; c < 3; ++c)
    xyz[c] = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(block[0], lanes_of(UNWEAVE[c].from_ab), block[1]),
                                       lanes_of(UNWEAVE[c].from_c), block[2]);
}

TK_AVX512 inline void store_points(Vec3i* p, int count, const __m512i (&xyz)[3]) {
  int32_t* words = &p->x;
  const int n = 3 * count;
  for (int b = 0; b < 3; ++b) {
    const __m512i block = _mm512_permutex2var_epi32(
        _mm512_permutex2var_epi32(xyz[0], lanes_of(WEAVE[b].from_xy), xyz[1]), lanes_of(WEAVE[b].from_z), xyz[2]);
    _mm512_mask_storeu_epi32(words + 16 * b, first_lanes(n - 16 * b), block);
  }
}

// t + (r v) >> 10, row by row, for sixteen points.
TK_AVX512 inline void transformed(const __m512i (&v)[3], const Matrix3& r, const int32_t (&t)[3], __m512i (&out)[3]) {
  for (int i = 0; i < 3; ++i) {
    __m512i sum = _mm512_mullo_epi32(_mm512_set1_epi32(r[i][0]), v[0]);
    sum = _mm512_add_epi32(sum, _mm512_mullo_epi32(_mm512_set1_epi32(r[i][1]), v[1]));
    sum = _mm512_add_epi32(sum, _mm512_mullo_epi32(_mm512_set1_epi32(r[i][2]), v[2]));
    out[i] = _mm512_add_epi32(_mm512_set1_epi32(t[i]), _mm512_srai_epi32(sum, 10));
  }
}

TK_AVX512 void transform(const Vec3i* src, Vec3i* dst, int count, const Matrix3& r, const int32_t (&t)[3]) {
  for (int k = 0; k < count; k += 16) {
    const int n = std::min(count - k, 16);
    __m512i v[3], out[3];
    load_points(src + k, n, v);
    transformed(v, r, t, out);
    store_points(dst + k, n, out);
  }
}

// a / b truncated, lane by lane, through double precision: a 32-bit
// quotient's rounding error stays below the distance from the exact
// quotient to the next whole number, so truncation gives the integer
// division's result.
TK_AVX512 inline __m512i divide(__m512i a, __m512i b) {
  const __m256i low = _mm512_cvttpd_epi32(
      _mm512_div_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(a)), _mm512_cvtepi32_pd(_mm512_castsi512_si256(b))));
  const __m256i high = _mm512_cvttpd_epi32(_mm512_div_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(a, 1)),
                                                         _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(b, 1))));
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Sixteen view points' screen points, the first n of them stored.
TK_AVX512 inline void store_projected(const __m512i (&v)[3], int32_t focal, int n, ScreenPoint* screen) {
  const __m512i f = _mm512_set1_epi32(focal);
  const __m512i lowest = _mm512_set1_epi32(-PROJECT_CLAMP), highest = _mm512_set1_epi32(PROJECT_CLAMP);
  const __m512i z = _mm512_max_epi32(v[2], _mm512_set1_epi32(1));
  __m512i x = _mm512_add_epi32(divide(_mm512_mullo_epi32(v[0], f), z), _mm512_set1_epi32(160));
  __m512i y = _mm512_add_epi32(divide(_mm512_mullo_epi32(v[1], f), z), _mm512_set1_epi32(100));
  x = _mm512_min_epi32(_mm512_max_epi32(x, lowest), highest);
  y = _mm512_min_epi32(_mm512_max_epi32(y, lowest), highest);
  // A point is the two 16-bit values, x first.
  const __m512i points = _mm512_or_si512(_mm512_and_si512(x, _mm512_set1_epi32(0xFFFF)), _mm512_slli_epi32(y, 16));
  _mm512_mask_storeu_epi32(reinterpret_cast<int32_t*>(screen), first_lanes(n), points);
}

TK_AVX512 void project(int32_t focal, int count, const Vec3i* view, ScreenPoint* screen) {
  for (int k = 0; k < count; k += 16) {
    const int n = std::min(count - k, 16);
    __m512i v[3];
    load_points(view + k, n, v);
    store_projected(v, focal, n, screen + k);
  }
}

// The points stay in registers from the source to the screen.
TK_AVX512 void place(const Vec3i* src, int count, const int32_t (&offset)[3], const Matrix3& r,
                     const int32_t (&t)[3], int32_t focal, Vec3i* view, ScreenPoint* screen) {
  for (int k = 0; k < count; k += 16) {
    const int n = std::min(count - k, 16);
    __m512i v[3], out[3];
    load_points(src + k, n, v);
    for (int i = 0; i < 3; ++i) v[i] = _mm512_add_epi32(v[i], _mm512_set1_epi32(offset[i]));
    transformed(v, r, t, out);
    store_points(view + k, n, out);
    store_projected(out, focal, n, screen + k);
  }
}

// Corner `corner` of sixteen faces: the corner numbers 3k + corner of the
// 48 held by two vectors of 16-bit words.
constexpr std::array<int16_t, 32> corners_of(int corner) {
  std::array<int16_t, 32> c{};
  for (int k = 0; k < 16; ++k) c[k] = static_cast<int16_t>(3 * k + corner);
  return c;
}
constexpr std::array<int16_t, 32> CORNER[3] = {corners_of(0), corners_of(1), corners_of(2)};

// The corner numbers of `count` (up to sixteen) faces from f, as 32-bit lanes.
TK_AVX512 inline void load_faces(const Face* f, int count, __m512i (&corner)[3]) {
  const auto* words = &f->a;
  const int n = 3 * count;
  const __m512i low = _mm512_maskz_loadu_epi16(_bzhi_u32(~0u, static_cast<uint32_t>(std::min(n, 32))), words);
  const __m512i high =
      _mm512_maskz_loadu_epi16(_bzhi_u32(~0u, static_cast<uint32_t>(std::clamp(n - 32, 0, 32))), words + 32);
  for (int c = 0; c < 3; ++c)
    corner[c] = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(
        _mm512_permutex2var_epi16(low, _mm512_loadu_si512(CORNER[c].data()), high)));
}

// The low 16 bits of each lane, sign-extended.
TK_AVX512 inline __m512i low16(__m512i a) { return _mm512_srai_epi32(_mm512_slli_epi32(a, 16), 16); }

TK_AVX512 void mark_front(const Face* faces, const ScreenPoint* screen, uint8_t* visible, int count) {
  const auto* points = reinterpret_cast<const int32_t*>(screen);
  for (int i = 0; i < count; i += 16) {
    const int n = std::min(count - i, 16);
    const __mmask16 lanes = first_lanes(n);
    __m512i corner[3], p[3];
    load_faces(faces + i, n, corner);
    for (int c = 0; c < 3; ++c)
      p[c] = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, corner[c], points, 4);
    // A point is x in the low 16 bits, y in the high.
    const __m512i ux = low16(_mm512_sub_epi32(p[1], p[0])), vx = low16(_mm512_sub_epi32(p[2], p[0]));
    const __m512i uy = low16(_mm512_sub_epi32(_mm512_srai_epi32(p[1], 16), _mm512_srai_epi32(p[0], 16)));
    const __m512i vy = low16(_mm512_sub_epi32(_mm512_srai_epi32(p[2], 16), _mm512_srai_epi32(p[0], 16)));
    const __m512i cross = _mm512_sub_epi32(_mm512_mullo_epi32(ux, vy), _mm512_mullo_epi32(uy, vx));
    const __mmask16 front = _mm512_cmplt_epi32_mask(cross, _mm512_setzero_si512());
    _mm_mask_storeu_epi8(visible + i, lanes, _mm_maskz_mov_epi8(front, _mm_set1_epi8(1)));
  }
}

TK_AVX512 int list_faces(const SceneObject& o, int16_t j, DrawEntry* list, int count) {
  const int faces = static_cast<int16_t>(o.face_count);
  const int32_t* depth = &o.view_vertices[0].z;
  const __m512i key_backdrop = _mm512_set1_epi32(BACKDROP_KEY >> 2);
  const bool backdrop = o.render_mode == RENDER_BACKDROP;
  int k = 0;
  // Whole vectors while the list has room for all sixteen; the rest as
  // the plain loop takes them, which stops at a full list.
  for (; k < faces && count + 16 <= DRAW_LIST_CAPACITY; k += 16) {
    const int n = std::min(faces - k, 16);
    const __mmask16 lanes = first_lanes(n);
    const __m128i shown = _mm_maskz_loadu_epi8(lanes, o.face_visible.get() + k);
    __mmask16 listed = _mm_mask_cmpeq_epi8_mask(lanes, shown, _mm_set1_epi8(1));
    __m512i corner[3], z[3];
    load_faces(o.faces.get() + k, n, corner);
    for (int c = 0; c < 3; ++c) {
      const __m512i word = _mm512_add_epi32(corner[c], _mm512_slli_epi32(corner[c], 1));  // 3 words a point
      z[c] = low16(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), listed, word, depth, 4));
      // No near-plane clipping: a face with a corner at or behind 1 is left out.
      listed &= _mm512_cmpgt_epi32_mask(z[c], _mm512_set1_epi32(1));
    }
    const __m512i key =
        backdrop ? key_backdrop : _mm512_srai_epi32(_mm512_add_epi32(_mm512_add_epi32(z[0], z[1]), z[2]), 2);
    // An entry: the key, then the object and the face, 16 bits each.
    const __m512i face = _mm512_add_epi32(_mm512_set1_epi32(k), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                                                   11, 12, 13, 14, 15));
    const __m512i owner = _mm512_or_si512(_mm512_set1_epi32(static_cast<uint16_t>(j)), _mm512_slli_epi32(face, 16));
    for (int half = 0; half < 2; ++half) {
      const __m256i keys = half ? _mm512_extracti64x4_epi64(key, 1) : _mm512_castsi512_si256(key);
      const __m256i owners = half ? _mm512_extracti64x4_epi64(owner, 1) : _mm512_castsi512_si256(owner);
      const __m512i entries =
          _mm512_or_si512(_mm512_cvtepu32_epi64(keys), _mm512_slli_epi64(_mm512_cvtepu32_epi64(owners), 32));
      const __mmask8 these = static_cast<__mmask8>(listed >> (8 * half));
      _mm512_mask_compressstoreu_epi64(list + count, these, entries);
      count += __builtin_popcount(these);
    }
  }
  return list_faces_from(o, j, list, count, k);
}

}  // namespace

const GeometryKernels AVX512_GEOMETRY{transform, project, place, mark_front, list_faces};

}  // namespace tk
