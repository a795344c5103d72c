// Colour mixing by lookup: the nearest palette colour, the blur tables and
// the transparency table, all built from the scene's palette during
// set-up, and the two per-frame blur passes.  Tables are 65536 bytes.
#pragma once

#include <cstdint>

namespace tk {

constexpr int TABLE_BYTES = 65536;

uint8_t find_nearest_color(const uint8_t* palette, uint8_t red, uint8_t green, uint8_t blue);
void build_blur1_table(uint8_t* table, const uint8_t* palette, int16_t strength);
void build_blur2_table(uint8_t* table, const uint8_t* palette);
void transparency_table_build(uint8_t* table, const uint8_t* palette, int16_t red, int16_t green, int16_t blue);
// Darkens the frame in place, a pair of pixels at a time.
void blur1_pass(uint8_t* frame, const uint8_t* blur_table);
// Mixes the frame just drawn into the one kept from before.
void blur2_pass(uint8_t* kept, const uint8_t* drawn, const uint8_t* blur_table);

}  // namespace tk
