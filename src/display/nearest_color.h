// Exact nearest-palette-colour search for many queries with 6-bit
// components.  The 64x64x64 colour cube is cut into cells; each cell keeps,
// in index order, the palette entries that can be nearest to some point
// inside it, so ties still go to the lowest index.  Cells of 8x8x8 are
// found from the whole palette, cells of 4x4x4 from their parent's list,
// each the first time a query lands there; answers are remembered per
// query colour.  The result is always that of the plain search over all
// 256 entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tk {

class NearestColorIndex {
 public:
  explicit NearestColorIndex(const uint8_t* palette);
  ~NearestColorIndex();
  NearestColorIndex(const NearestColorIndex&) = delete;
  NearestColorIndex& operator=(const NearestColorIndex&) = delete;

  // Components must be 0..63.
  uint8_t find(uint8_t red, uint8_t green, uint8_t blue) { return find(key(red, green, blue)); }

  // The same by the colour's key, for many queries in a row: answers for
  // keys not known yet are found first (learn), then all are read without
  // a branch per query (answer).
  static int key(uint8_t red, uint8_t green, uint8_t blue) { return (red << 12) | (green << 6) | blue; }
  uint8_t find(int key) {
    if (!known(key)) learn(&key, 1);
    return answer_[key];
  }
  bool known(int key) const { return known_[key >> 6] >> (key & 63) & 1; }
  void learn(const int32_t* keys, int count) { wide_ ? search_wide(keys, count) : search_plain(keys, count); }
  uint8_t answer(int key) const { return answer_[key]; }

  // A cell's candidates: `count` palette indices from `start` in the
  // arena, with their components as planes padded to whole groups of 16
  // lanes by entries that never win.
  struct Cell {
    int32_t start = -1;  // -1: not found yet
    int32_t count = 0;
  };

 private:
  // The searches for the colours not known yet among the keys, sixteen
  // candidates at a time in two vectors of eight (plain) or one of
  // sixteen (wide).
  void search_plain(const int32_t* keys, int count);
  void search_wide(const int32_t* keys, int count);
  template <bool Wide>
  void search(const int32_t* keys, int count);
  template <bool Wide>
  const Cell& coarse(int id);
  template <bool Wide>
  const Cell& fine(int id);
  template <bool Wide>
  void fill_cell(Cell& cell, const int lo[3], int size, const Cell& from);
  void add_cell(Cell& cell, const uint8_t* entries, int count);

  uint8_t palette_[768];
  bool wide_;
  std::unique_ptr<uint8_t[]> answer_;  // per query colour, once known
  std::vector<uint64_t> known_;        // a bit per query colour
  std::unique_ptr<Cell[]> coarse_;
  std::unique_ptr<Cell[]> fine_;
  Cell whole_;
  // The cells' candidates, end to end: `used` of `capacity` taken.
  std::unique_ptr<uint8_t[]> entries_;
  std::unique_ptr<uint16_t[]> red_, green_, blue_;
  size_t used_ = 0, capacity_ = 0;
  void reserve(size_t capacity);
};

}  // namespace tk
