#include "display/nearest_color.h"

#include <algorithm>
#include <cstring>

namespace tk {
namespace {

constexpr int CELL_BITS = 3;  // cells of 8x8x8 colours
constexpr int CELLS_PER_AXIS = 64 >> CELL_BITS;
constexpr int CELL_COUNT = CELLS_PER_AXIS * CELLS_PER_AXIS * CELLS_PER_AXIS;
constexpr int LANES = 16;

using ULanes = uint16_t __attribute__((vector_size(LANES * 2)));

}  // namespace

// Candidates as planes of 16 lanes; padding lanes sit far outside the cube.
struct NearestColorIndex::Cell {
  bool ready = false;
  int groups = 0;
  std::unique_ptr<ULanes[]> r, g, b;
  std::unique_ptr<uint8_t[]> index;
};

NearestColorIndex::NearestColorIndex(const uint8_t* palette)
    : memo_(new uint16_t[64 * 64 * 64]()), cells_(new Cell[CELL_COUNT]) {
  std::memcpy(palette_, palette, sizeof palette_);
}

NearestColorIndex::~NearestColorIndex() = default;

const NearestColorIndex::Cell& NearestColorIndex::cell(int id) {
  Cell& c = cells_[id];
  if (c.ready) return c;
  const int lo[3] = {((id / (CELLS_PER_AXIS * CELLS_PER_AXIS)) % CELLS_PER_AXIS) << CELL_BITS,
                     ((id / CELLS_PER_AXIS) % CELLS_PER_AXIS) << CELL_BITS, (id % CELLS_PER_AXIS) << CELL_BITS};
  const int size = 1 << CELL_BITS;
  int min_d[256];
  int bound = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int near = 0, far = 0;
    for (int a = 0; a < 3; ++a) {
      const int v = palette_[i * 3 + a];
      const int l = lo[a], h = lo[a] + size - 1;
      const int out = v < l ? l - v : v > h ? v - h : 0;
      near += out * out;
      const int f = std::max(std::abs(v - l), std::abs(v - h));
      far += f * f;
    }
    min_d[i] = near;
    bound = std::min(bound, far);
  }
  // Whatever is nearest to a point of the cell lies no farther than the
  // entry whose farthest corner is nearest; so does every tie.
  uint8_t chosen[256];
  int n = 0;
  for (int i = 0; i < 256; ++i)
    if (min_d[i] <= bound) chosen[n++] = static_cast<uint8_t>(i);
  c.groups = (n + LANES - 1) / LANES;
  c.r.reset(new ULanes[c.groups]);
  c.g.reset(new ULanes[c.groups]);
  c.b.reset(new ULanes[c.groups]);
  c.index.reset(new uint8_t[c.groups * LANES]);
  for (int k = 0; k < c.groups * LANES; ++k) {
    const bool real = k < n;
    const int i = real ? chosen[k] : chosen[n - 1];
    c.r[k / LANES][k % LANES] = static_cast<uint16_t>(real ? palette_[i * 3] : 200);
    c.g[k / LANES][k % LANES] = static_cast<uint16_t>(real ? palette_[i * 3 + 1] : 0);
    c.b[k / LANES][k % LANES] = static_cast<uint16_t>(real ? palette_[i * 3 + 2] : 0);
    c.index[k] = static_cast<uint8_t>(i);
  }
  c.ready = true;
  return c;
}

uint8_t NearestColorIndex::find(uint8_t red, uint8_t green, uint8_t blue) {
  const int key = (red << 12) | (green << 6) | blue;
  if (memo_[key]) return static_cast<uint8_t>(memo_[key] - 256);
  const int id = ((red >> CELL_BITS) * CELLS_PER_AXIS + (green >> CELL_BITS)) * CELLS_PER_AXIS + (blue >> CELL_BITS);
  const Cell& c = cell(id);
  // Distances are at most 3 x 63 x 63 and fit 16 unsigned bits; so do the
  // padding lanes' (at least 137 squared), which never win.
  const ULanes qr = ULanes{} + red, qg = ULanes{} + green, qb = ULanes{} + blue;
  ULanes best = ULanes{} + 0xFFFF;
  ULanes best_k = ULanes{};
  ULanes k = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int gi = 0; gi < c.groups; ++gi) {
    const ULanes dr = c.r[gi] - qr, dg = c.g[gi] - qg, db = c.b[gi] - qb;
    const ULanes d = dr * dr + dg * dg + db * db;
    const auto better = d < best;  // strict: an earlier candidate keeps a tie
    best = better ? d : best;
    best_k = better ? k : best_k;
    k += LANES;
  }
  int m = best[0], at = best_k[0];
  for (int l = 1; l < LANES; ++l)
    if (best[l] < m || (best[l] == m && best_k[l] < at)) {
      m = best[l];
      at = best_k[l];
    }
  const uint8_t result = c.index[at];
  memo_[key] = static_cast<uint16_t>(256 + result);
  return result;
}

}  // namespace tk
