#include "display/nearest_color.h"

#include <immintrin.h>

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
inline ULanes distances(const NearestColorIndex::Cell& c, int group, uint16_t r, uint16_t g, uint16_t b) {
  ULanes cr, cg, cb;
  std::memcpy(&cr, c.r.data() + group * LANES, sizeof cr);
  std::memcpy(&cg, c.g.data() + group * LANES, sizeof cg);
  std::memcpy(&cb, c.b.data() + group * LANES, sizeof cb);
  const ULanes dr = cr - r, dg = cg - g, db = cb - b;
  return dr * dr + dg * dg + db * db;
}

uint8_t search_generic(const NearestColorIndex::Cell& c, uint16_t r, uint16_t g, uint16_t b) {
  int best = 1 << 30, at = 0;
  const int groups = static_cast<int>(c.r.size()) / LANES;
  for (int gi = 0; gi < groups; ++gi) {
    const ULanes d = distances(c, gi, r, g, b);
    for (int l = 0; l < LANES; ++l)
      if (d[l] < best) {
        best = d[l];
        at = gi * LANES + l;
      }
  }
  return c.entries[at];
}

// The minimum-position instruction gives the smallest lane and the lowest
// lane holding it, eight lanes at a time.
__attribute__((target("sse4.1"))) uint8_t search_sse41(const NearestColorIndex::Cell& c, uint16_t r, uint16_t g,
                                                        uint16_t b) {
  int best = 1 << 30, at = 0;
  const int groups = static_cast<int>(c.r.size()) / LANES;
  for (int gi = 0; gi < groups; ++gi) {
    const ULanes d = distances(c, gi, r, g, b);
    __m128i v;
    std::memcpy(&v, &d, 16);
    const uint32_t m = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(v)));
    if (static_cast<int>(m & 0xFFFF) < best) {
      best = static_cast<int>(m & 0xFFFF);
      at = gi * LANES + static_cast<int>(m >> 16);
    }
  }
  return c.entries[at];
}

}  // namespace

NearestColorIndex::NearestColorIndex(const uint8_t* palette)
    : memo_(new uint16_t[64 * 64 * 64]()),
      coarse_(new Cell[(64 >> COARSE_BITS) * (64 >> COARSE_BITS) * (64 >> COARSE_BITS)]),
      fine_(new Cell[(64 >> FINE_BITS) * (64 >> FINE_BITS) * (64 >> FINE_BITS)]) {
  std::memcpy(palette_, palette, sizeof palette_);
  for (int i = 0; i < 256; ++i) whole_.entries.push_back(static_cast<uint8_t>(i));
  set_planes(whole_);
  search_ = __builtin_cpu_supports("sse4.1") ? search_sse41 : search_generic;
}

NearestColorIndex::~NearestColorIndex() = default;

void NearestColorIndex::fill_cell(Cell& cell, const int lo[3], int size, const Cell& from) {
  // Whatever is nearest to a point of the cell lies no farther from the
  // cell than the entry whose farthest corner is nearest; so does every
  // entry that ties with it.  Distances to the cell, nearest and farthest,
  // eight entries at a time; padding lanes are never within the bound.
  const size_t groups = from.r.size() / LANES;
  ULanes near_d[256 / LANES];
  ULanes bound = ULanes{} + 0xFFFF;
  const std::vector<uint16_t>* planes[3] = {&from.r, &from.g, &from.b};
  for (size_t gi = 0; gi < groups; ++gi) {
    ULanes nd{}, fd{};
    for (int a = 0; a < 3; ++a) {
      SLanes v;
      std::memcpy(&v, planes[a]->data() + gi * LANES, sizeof v);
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
    near_d[gi] = nd;
    bound = fd < bound ? fd : bound;
  }
  int limit = 0xFFFF;
  for (int l = 0; l < LANES; ++l) limit = std::min<int>(limit, bound[l]);
  cell.entries.clear();
  for (size_t k = 0; k < from.entries.size(); ++k)
    if (near_d[k / LANES][k % LANES] <= limit) cell.entries.push_back(from.entries[k]);
  set_planes(cell);
}

void NearestColorIndex::set_planes(Cell& cell) const {
  const size_t padded = (cell.entries.size() + LANES - 1) / LANES * LANES;
  cell.r.assign(padded, PADDING);
  cell.g.assign(padded, 0);
  cell.b.assign(padded, 0);
  for (size_t k = 0; k < cell.entries.size(); ++k) {
    cell.r[k] = palette_[cell.entries[k] * 3];
    cell.g[k] = palette_[cell.entries[k] * 3 + 1];
    cell.b[k] = palette_[cell.entries[k] * 3 + 2];
  }
  cell.ready = true;
}

const NearestColorIndex::Cell& NearestColorIndex::coarse(int id) {
  Cell& c = coarse_[id];
  if (c.ready) return c;
  const int per_axis = 64 >> COARSE_BITS;
  const int lo[3] = {(id / (per_axis * per_axis)) << COARSE_BITS, ((id / per_axis) % per_axis) << COARSE_BITS,
                     (id % per_axis) << COARSE_BITS};
  fill_cell(c, lo, 1 << COARSE_BITS, whole_);
  return c;
}

const NearestColorIndex::Cell& NearestColorIndex::fine(int id) {
  Cell& c = fine_[id];
  if (c.ready) return c;
  const int per_axis = 64 >> FINE_BITS;
  const int lo[3] = {(id / (per_axis * per_axis)) << FINE_BITS, ((id / per_axis) % per_axis) << FINE_BITS,
                     (id % per_axis) << FINE_BITS};
  // Every point of the small cell lies in its parent: the parent's list
  // holds all that can win here.
  fill_cell(c, lo, 1 << FINE_BITS, coarse(cell_id(lo[0], lo[1], lo[2], COARSE_BITS)));
  return c;
}

uint8_t NearestColorIndex::find(uint8_t red, uint8_t green, uint8_t blue) {
  const int key = (red << 12) | (green << 6) | blue;
  if (memo_[key]) return static_cast<uint8_t>(memo_[key] - 256);
  const uint8_t result = search_(fine(cell_id(red, green, blue, FINE_BITS)), red, green, blue);
  memo_[key] = static_cast<uint16_t>(256 + result);
  return result;
}

}  // namespace tk
