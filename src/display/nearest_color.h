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
  uint8_t find(uint8_t red, uint8_t green, uint8_t blue);

  // A cell's candidates: `count` palette indices from `start` in the
  // arena, with their components as planes padded to whole groups of 8
  // lanes by entries that never win.
  struct Cell {
    int32_t start = -1;  // -1: not found yet
    int32_t count = 0;
  };
  struct Arena {
    std::vector<uint8_t> entries;
    std::vector<uint16_t> r, g, b;
  };

 private:
  const Cell& coarse(int id);
  const Cell& fine(int id);
  void fill_cell(Cell& cell, const int lo[3], int size, const Cell& from);
  void add_cell(Cell& cell, const uint8_t* entries, int count);

  uint8_t palette_[768];
  std::unique_ptr<uint8_t[]> answer_;  // per query colour, once known
  std::vector<uint64_t> known_;        // a bit per query colour
  std::unique_ptr<Cell[]> coarse_;
  std::unique_ptr<Cell[]> fine_;
  Cell whole_;
  Arena arena_;
};

}  // namespace tk
