#include "display/nearest_color.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TK_HAS_X86_SIMD 1
#endif

#include <algorithm>
#include <cstring>

namespace tk {
namespace {

constexpr int COARSE_BITS = 3;  // 8x8x8 colours
constexpr int FINE_BITS = 2;    // 4x4x4 colours
constexpr int LANES = 8;
constexpr uint16_t PADDING = 181;  // at least 118 away on red: never nearest

using ULanes = uint16_t __attribute__((vector_size(LANES * 2)));
using SLanes = int16_t __attribute__((vector_size(LANES * 2)));

int cell_id(int r, int g, int b, int bits) {
  const int per_axis = 64 >> bits;
  return ((r >> bits) * per_axis + (g >> bits)) * per_axis + (b >> bits);
}

// Squared distances of the query to 8 candidates; every value fits 16
// unsigned bits, the padding lanes' too (at most 181 x 181 + 2 x 63 x 63).
inline ULanes distances(const NearestColorIndex::Arena& a, int32_t at, uint16_t r, uint16_t g, uint16_t b) {
  ULanes cr, cg, cb;
  std::memcpy(&cr, a.r.data() + at, sizeof cr);
  std::memcpy(&cg, a.g.data() + at, sizeof cg);
  std::memcpy(&cb, a.b.data() + at, sizeof cb);
  const ULanes dr = cr - r, dg = cg - g, db = cb - b;
  return dr * dr + dg * dg + db * db;
}

uint8_t search_generic(const NearestColorIndex::Arena& a, const NearestColorIndex::Cell& c, uint16_t r, uint16_t g,
                       uint16_t b) {
  int best = 1 << 30, at = 0;
  for (int k = 0; k < c.count; k += LANES) {
    const ULanes d = distances(a, c.start + k, r, g, b);
    for (int l = 0; l < LANES; ++l)
      if (d[l] < best) {
        best = d[l];
        at = k + l;
      }
  }
  return a.entries[c.start + at];
}

#ifdef TK_HAS_X86_SIMD
// The minimum-position instruction gives the smallest lane and the lowest
// lane holding it, eight lanes at a time.
__attribute__((target("sse4.1"))) uint8_t search_sse41(const NearestColorIndex::Arena& a,
                                                        const NearestColorIndex::Cell& c, uint16_t r, uint16_t g,
                                                        uint16_t b) {
  int best = 1 << 30, at = 0;
  for (int k = 0; k < c.count; k += LANES) {
    const ULanes d = distances(a, c.start + k, r, g, b);
    __m128i v;
    std::memcpy(&v, &d, 16);
    const uint32_t m = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(v)));
    if (static_cast<int>(m & 0xFFFF) < best) {
      best = static_cast<int>(m & 0xFFFF);
      at = k + static_cast<int>(m >> 16);
    }
  }
  return a.entries[c.start + at];
}

const bool HAS_SSE41 = __builtin_cpu_supports("sse4.1");
#else
// Other processors (WebAssembly among them) take the portable search.
const bool HAS_SSE41 = false;
constexpr auto search_sse41 = search_generic;
#endif

}  // namespace

NearestColorIndex::NearestColorIndex(const uint8_t* palette)
    : answer_(new uint8_t[64 * 64 * 64]),
      known_(64 * 64 * 64 / 64, 0),
      coarse_(new Cell[(64 >> COARSE_BITS) * (64 >> COARSE_BITS) * (64 >> COARSE_BITS)]),
      fine_(new Cell[(64 >> FINE_BITS) * (64 >> FINE_BITS) * (64 >> FINE_BITS)]) {
  std::memcpy(palette_, palette, sizeof palette_);
  arena_.entries.reserve(1 << 16);
  for (auto* plane : {&arena_.r, &arena_.g, &arena_.b}) plane->reserve(1 << 16);
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  add_cell(whole_, all, 256);
}

NearestColorIndex::~NearestColorIndex() = default;

void NearestColorIndex::add_cell(Cell& cell, const uint8_t* entries, int count) {
  cell.start = static_cast<int32_t>(arena_.entries.size());
  cell.count = (count + LANES - 1) / LANES * LANES;
  for (int k = 0; k < cell.count; ++k) {
    const bool real = k < count;
    const uint8_t i = real ? entries[k] : entries[count - 1];
    arena_.entries.push_back(i);
    arena_.r.push_back(real ? palette_[i * 3] : PADDING);
    arena_.g.push_back(real ? palette_[i * 3 + 1] : 0);
    arena_.b.push_back(real ? palette_[i * 3 + 2] : 0);
  }
}

void NearestColorIndex::fill_cell(Cell& cell, const int lo[3], int size, const Cell& from) {
  // Whatever is nearest to a point of the cell lies no farther from the
  // cell than the entry whose farthest corner is nearest; so does every
  // entry that ties with it.  Distances to the cell, nearest and farthest,
  // eight entries at a time; padding lanes are never within the bound.
  ULanes near_d[256 / LANES];
  ULanes bound = ULanes{} + 0xFFFF;
  const std::vector<uint16_t>* planes[3] = {&arena_.r, &arena_.g, &arena_.b};
  for (int k = 0; k < from.count; k += LANES) {
    ULanes nd{}, fd{};
    for (int a = 0; a < 3; ++a) {
      SLanes v;
      std::memcpy(&v, planes[a]->data() + from.start + k, sizeof v);
      const SLanes low = SLanes{} + static_cast<int16_t>(lo[a]);
      const SLanes high = SLanes{} + static_cast<int16_t>(lo[a] + size - 1);
      const SLanes below = low - v, above = v - high;
      const SLanes out = (below > 0 ? below : 0) + (above > 0 ? above : 0);
      const SLanes up = v - low, down = high - v;
      const SLanes far = up > down ? up : down;
      const ULanes o = reinterpret_cast<const ULanes&>(out), f = reinterpret_cast<const ULanes&>(far);
      nd += o * o;
      fd += f * f;
    }
    near_d[k / LANES] = nd;
    bound = fd < bound ? fd : bound;
  }
  int limit = 0xFFFF;
  for (int l = 0; l < LANES; ++l) limit = std::min<int>(limit, bound[l]);
  uint8_t chosen[256];
  int n = 0;
  for (int k = 0; k < from.count; ++k)
    if (near_d[k / LANES][k % LANES] <= limit) chosen[n++] = arena_.entries[from.start + k];
  add_cell(cell, chosen, n);
}

const NearestColorIndex::Cell& NearestColorIndex::coarse(int id) {
  Cell& c = coarse_[id];
  if (c.start >= 0) return c;
  const int per_axis = 64 >> COARSE_BITS;
  const int lo[3] = {(id / (per_axis * per_axis)) << COARSE_BITS, ((id / per_axis) % per_axis) << COARSE_BITS,
                     (id % per_axis) << COARSE_BITS};
  fill_cell(c, lo, 1 << COARSE_BITS, whole_);
  return c;
}

const NearestColorIndex::Cell& NearestColorIndex::fine(int id) {
  Cell& c = fine_[id];
  if (c.start >= 0) return c;
  const int per_axis = 64 >> FINE_BITS;
  const int lo[3] = {(id / (per_axis * per_axis)) << FINE_BITS, ((id / per_axis) % per_axis) << FINE_BITS,
                     (id % per_axis) << FINE_BITS};
  // Every point of the small cell lies in its parent: the parent's list
  // holds all that can win here.
  const Cell parent = coarse(cell_id(lo[0], lo[1], lo[2], COARSE_BITS));
  fill_cell(c, lo, 1 << FINE_BITS, parent);
  return c;
}

uint8_t NearestColorIndex::find(uint8_t red, uint8_t green, uint8_t blue) {
  const int key = (red << 12) | (green << 6) | blue;
  uint64_t& word = known_[key >> 6];
  const uint64_t bit = uint64_t{1} << (key & 63);
  if (word & bit) return answer_[key];
  const Cell& c = fine(cell_id(red, green, blue, FINE_BITS));
  const uint8_t result = HAS_SSE41 ? search_sse41(arena_, c, red, green, blue)
                                   : search_generic(arena_, c, red, green, blue);
  answer_[key] = result;
  word |= bit;
  return result;
}

}  // namespace tk
