// Colour mixing by lookup: the nearest palette colour, the blur tables and
// the transparency table, all built from current_palette during set-up,
// and the two per-frame blur passes.
#pragma once

#include <cstdint>

namespace tk {

struct Context;

constexpr int TABLE_BYTES = 65536;

uint8_t find_nearest_color(const uint8_t* palette, uint8_t red, uint8_t green, uint8_t blue);
void build_blur1_table(Context& ctx, int16_t strength);
void build_blur2_table(Context& ctx);
void transparency_table_build(Context& ctx, int16_t red, int16_t green, int16_t blue);
void blur1_pass(Context& ctx);
void blur2_pass(Context& ctx);

}  // namespace tk
