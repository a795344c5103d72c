// The system's whole contact with the display: the two modes, showing and
// reading back a frame, blanking a frame, the palette and the retrace.
#pragma once

#include <cstdint>

namespace tk {

struct Context;

constexpr int FRAME_BYTES = 64000;

void set_graphics_mode(Context& ctx);
void set_text_mode(Context& ctx);
void show_frame(Context& ctx, const uint8_t* frame);
void read_screen(Context& ctx, uint8_t* frame);
void clear_frame(uint8_t* frame);
// Uploads all 256 entries of current_palette.
void set_palette(Context& ctx);
void wait_retrace(Context& ctx);

}  // namespace tk
