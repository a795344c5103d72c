// The span fillers: one triangle from fill_vertices into draw_target, by
// per-row edge tables and 16.16 texture stepping, inside the clip window.
#pragma once

#include <cstdint>

namespace tk {

struct Context;

void fill_textured(Context& ctx);
void fill_textured_keyed(Context& ctx);
void fill_textured_faded(Context& ctx);
void fill_textured_blended(Context& ctx);
void fill_flat(Context& ctx);
// A 2x2 dot at (x, y); ignores the clip window.
void plot_dot(Context& ctx, int16_t x, int16_t y, uint8_t colour);

}  // namespace tk
