// The colour tables as they are defined: the plain nearest-colour search
// over all 256 entries for every entry.  The fast builds must equal these;
// the benchmarks time them side by side.
#pragma once

#include <cstdint>
#include <vector>

#include "display/color_tables.h"

namespace tk::reference {

inline std::vector<uint8_t> blur2_table(const uint8_t* p) {
  std::vector<uint8_t> t(65536);
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b)
      t[a * 256 + b] = find_nearest_color(p, (p[a * 3] + p[b * 3]) >> 1, (p[a * 3 + 1] + p[b * 3 + 1]) >> 1,
                                          (p[a * 3 + 2] + p[b * 3 + 2]) >> 1);
  return t;
}

inline std::vector<uint8_t> transparency_table(const uint8_t* p, int r, int g, int b) {
  auto mix = [](int c, int k, int to) {
    const int v = ((c * (255 - k) + to * k) / 256) & 0xFF;
    return static_cast<uint8_t>(v > 63 ? 63 : v);
  };
  std::vector<uint8_t> t(65536);
  for (int k = 0; k < 256; ++k)
    for (int c = 0; c < 256; ++c)
      t[c * 256 + k] = find_nearest_color(p, mix(p[c * 3], k, r), mix(p[c * 3 + 1], k, g), mix(p[c * 3 + 2], k, b));
  return t;
}

}  // namespace tk::reference
