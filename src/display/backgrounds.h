// Full-screen passes that lay a picture under the scene or remap the
// finished frame; each is one sweep over the 64000 pixels of draw_target.
#pragma once

#include <cstdint>

namespace tk {

struct Context;

void draw_static_background(Context& ctx);
void draw_scroll_background(Context& ctx, int32_t column_offset, int32_t row_offset);
void draw_deformed_background(Context& ctx, const uint8_t* page, uint8_t phase_x, uint8_t phase_y);
void blend_floor_light(Context& ctx);
void apply_loupe(Context& ctx);
void draw_logo_overlay(Context& ctx);

}  // namespace tk
