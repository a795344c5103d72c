// One line of the recorder's frame log: the frame's number, the virtual
// time in hundredths, the step, and an FNV-1a hash of the screen followed
// by the display palette.  The browser's record mode writes the same lines,
// so the two logs can be compared as text.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tk::record {

inline uint64_t fnv1a(const uint8_t* data, size_t n, uint64_t h = 1469598103934665603ull) {
  for (size_t i = 0; i < n; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

inline std::string hash_line(uint64_t frame, uint32_t hundredths, int step, const uint8_t* screen,
                             const uint8_t* palette) {
  char line[80];
  std::snprintf(line, sizeof line, "%" PRIu64 " %" PRIu32 " %d %016" PRIx64 "\n", frame, hundredths, step,
                fnv1a(palette, 768, fnv1a(screen, 64000)));
  return line;
}

}  // namespace tk::record
