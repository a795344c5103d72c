#include "display/nearest_color.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "core/vector_path.h"

#if TK_X86_VECTORS
#include <immintrin.h>
#endif

namespace tk {
namespace {

constexpr int COARSE_BITS = 3;  // 8x8x8 colours
constexpr int FINE_BITS = 2;    // 4x4x4 colours
constexpr int LANES = 16;
constexpr uint16_t PADDING = 181;  // at least 118 away on red: never nearest

using ULanes = uint16_t __attribute__((vector_size(LANES * 2)));
using SLanes = int16_t __attribute__((vector_size(LANES * 2)));

int cell_id(int r, int g, int b, int bits) {
  const int per_axis = 64 >> bits;
  return ((r >> bits) * per_axis + (g >> bits)) * per_axis + (b >> bits);
}

template <class V>
[[gnu::always_inline]] inline void load(V& v, const void* p) {
  std::memcpy(&v, p, sizeof v);
}

// A bit for each lane of a comparison's result (all ones or zero).
[[gnu::always_inline]] inline uint32_t lane_bits(ULanes mask) {
#if TK_X86_VECTORS
  __m128i halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(halves[0], halves[1])));
#else
  uint32_t bits = 0;
  for (int l = 0; l < LANES; ++l) bits |= static_cast<uint32_t>(mask[l] & 1) << l;
  return bits;
#endif
}

// The smallest of sixteen lanes and the lowest lane holding it: halving
// the lanes with their minima four times, then the first lane equal to it.
[[gnu::always_inline]] inline void smallest(ULanes d, uint32_t& value, uint32_t& lane) {
  ULanes m = d;
  ULanes t = __builtin_shufflevector(m, m, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  m = m < t ? m : t;
  t = __builtin_shufflevector(m, m, 4, 5, 6, 7, 0, 1, 2, 3, 12, 13, 14, 15, 8, 9, 10, 11);
  m = m < t ? m : t;
  t = __builtin_shufflevector(m, m, 2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  m = m < t ? m : t;
  t = __builtin_shufflevector(m, m, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  m = m < t ? m : t;
  value = m[0];
  lane = static_cast<uint32_t>(__builtin_ctz(lane_bits(d == m)));
}

}  // namespace

NearestColorIndex::NearestColorIndex(const uint8_t* palette)
    : wide_(chosen_path() >= VectorPath::Avx2),
      answer_(new uint8_t[64 * 64 * 64]),
      known_(64 * 64 * 64 / 64, 0),
      coarse_(new Cell[(64 >> COARSE_BITS) * (64 >> COARSE_BITS) * (64 >> COARSE_BITS)]),
      fine_(new Cell[(64 >> FINE_BITS) * (64 >> FINE_BITS) * (64 >> FINE_BITS)]) {
  std::memcpy(palette_, palette, sizeof palette_);
  reserve(1 << 15);
  uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  add_cell(whole_, all, 256);
}

NearestColorIndex::~NearestColorIndex() = default;

void NearestColorIndex::reserve(size_t capacity) {
  // Left unset beyond what is used: every cell writes its own lanes.
  auto grow = [&](auto& plane) {
    using T = std::remove_reference_t<decltype(plane[0])>;
    std::unique_ptr<T[]> larger(new T[capacity]);
    if (used_) std::memcpy(larger.get(), plane.get(), used_ * sizeof(T));
    plane = std::move(larger);
  };
  grow(entries_);
  grow(red_);
  grow(green_);
  grow(blue_);
  capacity_ = capacity;
}

void NearestColorIndex::add_cell(Cell& cell, const uint8_t* entries, int count) {
  cell.start = static_cast<int32_t>(used_);
  cell.count = (count + LANES - 1) / LANES * LANES;
  if (used_ + static_cast<size_t>(cell.count) > capacity_) reserve(2 * (used_ + static_cast<size_t>(cell.count)));
  used_ += static_cast<size_t>(cell.count);
  uint8_t* e = entries_.get() + cell.start;
  uint16_t *r = red_.get() + cell.start, *g = green_.get() + cell.start, *b = blue_.get() + cell.start;
  for (int k = 0; k < count; ++k) {
    const uint8_t i = entries[k];
    e[k] = i;
    r[k] = palette_[i * 3];
    g[k] = palette_[i * 3 + 1];
    b[k] = palette_[i * 3 + 2];
  }
  for (int k = count; k < cell.count; ++k) {
    e[k] = entries[count - 1];
    r[k] = PADDING;
    g[k] = b[k] = 0;
  }
}

template <bool Wide>
[[gnu::always_inline]] inline void NearestColorIndex::fill_cell(Cell& cell, const int lo[3], int size,
                                                                 const Cell& from) {
  // Whatever is nearest to a point of the cell lies no farther from the
  // cell than the entry whose farthest corner is nearest; so does every
  // entry that ties with it.  Distances to the cell, nearest and farthest,
  // sixteen entries at a time; padding lanes are never within the bound.
  ULanes near_d[256 / LANES];
  ULanes bound = ULanes{} + 0xFFFF;
  const uint16_t* planes[3] = {red_.get() + from.start, green_.get() + from.start, blue_.get() + from.start};
  for (int k = 0; k < from.count; k += LANES) {
    ULanes nd{}, fd{};
    for (int a = 0; a < 3; ++a) {
      SLanes v;
      load(v, planes[a] + k);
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
  uint32_t limit, unused;
  smallest(bound, limit, unused);
  uint8_t chosen[256];
  int n = 0;
  const ULanes most = ULanes{} + static_cast<uint16_t>(limit);
  const uint8_t* entries = entries_.get() + from.start;
  for (int k = 0; k < from.count; k += LANES) {
    // A bit for each lane within the bound, from the lanes' sign bits.
    for (uint32_t bits = lane_bits(near_d[k / LANES] <= most); bits; bits &= bits - 1)
      chosen[n++] = entries[k + __builtin_ctz(bits)];
  }
  add_cell(cell, chosen, n);
}

template <bool Wide>
[[gnu::always_inline]] inline const NearestColorIndex::Cell& NearestColorIndex::coarse(int id) {
  Cell& c = coarse_[id];
  if (c.start >= 0) return c;
  const int per_axis = 64 >> COARSE_BITS;
  const int lo[3] = {(id / (per_axis * per_axis)) << COARSE_BITS, ((id / per_axis) % per_axis) << COARSE_BITS,
                     (id % per_axis) << COARSE_BITS};
  fill_cell<Wide>(c, lo, 1 << COARSE_BITS, whole_);
  return c;
}

template <bool Wide>
[[gnu::always_inline]] inline const NearestColorIndex::Cell& NearestColorIndex::fine(int id) {
  Cell& c = fine_[id];
  if (c.start >= 0) return c;
  const int per_axis = 64 >> FINE_BITS;
  const int lo[3] = {(id / (per_axis * per_axis)) << FINE_BITS, ((id / per_axis) % per_axis) << FINE_BITS,
                     (id % per_axis) << FINE_BITS};
  // Every point of the small cell lies in its parent: the parent's list
  // holds all that can win here.
  const Cell parent = coarse<Wide>(cell_id(lo[0], lo[1], lo[2], COARSE_BITS));
  fill_cell<Wide>(c, lo, 1 << FINE_BITS, parent);
  return c;
}

template <bool Wide>
[[gnu::always_inline]] inline void NearestColorIndex::search(const int32_t* keys, int count) {
  for (int q = 0; q < count; ++q) {
    const int key = keys[q];
    if (known(key)) continue;  // a colour may come twice
    const uint16_t red = static_cast<uint16_t>(key >> 12), green = static_cast<uint16_t>((key >> 6) & 63),
                   blue = static_cast<uint16_t>(key & 63);
    const Cell& c = fine<Wide>(cell_id(red, green, blue, FINE_BITS));
    // Squared distances fit 16 unsigned bits, the padding lanes' too (at
    // most 181 x 181 + 2 x 63 x 63).
    uint32_t best = 1 << 30, at = 0;
    for (int k = 0; k < c.count; k += LANES) {
      ULanes cr, cg, cb;
      load(cr, red_.get() + c.start + k);
      load(cg, green_.get() + c.start + k);
      load(cb, blue_.get() + c.start + k);
      const ULanes dr = cr - red, dg = cg - green, db = cb - blue;
      uint32_t value, lane;
      smallest(dr * dr + dg * dg + db * db, value, lane);
      if (value < best) best = value, at = static_cast<uint32_t>(k) + lane;
    }
    answer_[key] = entries_[static_cast<size_t>(c.start) + at];
    known_[key >> 6] |= uint64_t{1} << (key & 63);
  }
}

void NearestColorIndex::search_plain(const int32_t* keys, int count) { search<false>(keys, count); }

TK_AVX2 void NearestColorIndex::search_wide(const int32_t* keys, int count) { search<true>(keys, count); }

}  // namespace tk
