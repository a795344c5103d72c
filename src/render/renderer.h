// Draws the scene into draw_target: box culling, transform and projection,
// back-face removal, a depth-keyed draw list sorted far to near, and the
// drawing method of each object's render mode.
#pragma once

#include <cstdint>

#include "render/draw_list.h"

namespace tk {

struct Context;

void render_frame(Context& ctx);
void cull_objects(Context& ctx);
void build_draw_list(Context& ctx);
void sort_draw_list(DrawEntry* list, DrawEntry* scratch, int16_t count);
void draw_smoke_sprite(Context& ctx, int16_t x, int16_t y, int particle);

}  // namespace tk
