#include "display/vga.h"

#include <cstring>

#include "engine/context.h"

namespace tk {

void set_graphics_mode(Context& ctx) { ctx.platform.set_graphics_mode(); }

void set_text_mode(Context& ctx) { ctx.platform.set_text_mode(); }

void show_frame(Context& ctx, const uint8_t* frame) { ctx.platform.show_frame(frame); }

void read_screen(Context& ctx, uint8_t* frame) { ctx.platform.read_screen(frame); }

void clear_frame(uint8_t* frame) { std::memset(frame, 0, FRAME_BYTES); }

void set_palette(Context& ctx) {
  if (ctx.current_palette) ctx.platform.set_palette(ctx.current_palette);
}

void wait_retrace(Context& ctx) { ctx.platform.wait_retrace(); }

}  // namespace tk
