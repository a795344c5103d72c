// Exact nearest-palette-colour search for many queries with 6-bit
// components.  The 64x64x64 colour cube is cut into cells; each cell keeps
// the palette entries that can be nearest to some point inside it (in index
// order, so ties still go to the lowest index), found the first time a
// query lands there.  Answers are remembered per query colour.  The result
// is always that of the plain search over all 256 entries.
#pragma once

#include <cstdint>
#include <memory>

namespace tk {

class NearestColorIndex {
 public:
  explicit NearestColorIndex(const uint8_t* palette);
  ~NearestColorIndex();
  NearestColorIndex(const NearestColorIndex&) = delete;
  NearestColorIndex& operator=(const NearestColorIndex&) = delete;

  // Components must be 0..63.
  uint8_t find(uint8_t red, uint8_t green, uint8_t blue);

 private:
  struct Cell;
  const Cell& cell(int index);

  uint8_t palette_[768];
  std::unique_ptr<uint16_t[]> memo_;  // per colour: 0 unknown, else 256 + index
  std::unique_ptr<Cell[]> cells_;
};

}  // namespace tk
