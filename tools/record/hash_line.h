// One line of the recorder's frame log: the frame's number, the virtual
// time in hundredths, the step, and a 64-bit hash of the screen and then
// the display palette (xxHash's XXH3, the palette hashed with the screen's
// hash as its seed).  The browser's record mode writes the same lines, so
// the two logs can be compared as text.
#pragma once

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tk::record {

inline uint64_t frame_hash(const uint8_t* screen, const uint8_t* palette) {
  return XXH3_64bits_withSeed(palette, 768, XXH3_64bits(screen, 64000));
}

inline std::string hash_line(uint64_t frame, uint32_t hundredths, int step, const uint8_t* screen,
                             const uint8_t* palette) {
  char line[80];
  std::snprintf(line, sizeof line, "%" PRIu64 " %" PRIu32 " %d %016" PRIx64 "\n", frame, hundredths, step,
                frame_hash(screen, palette));
  return line;
}

}  // namespace tk::record
