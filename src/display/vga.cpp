/*
 * Forwards the display calls to the platform; clearing a frame is done here in memory, and a null
 * palette is not sent.
 */
#include "display/vga.h"

#include <cstring>

namespace tk {

void set_graphics_mode(Platform& platform) { platform.set_graphics_mode(); }

void set_text_mode(Platform& platform) { platform.set_text_mode(); }

void show_frame(Platform& platform, const uint8_t* frame) { platform.show_frame(frame); }

void read_screen(Platform& platform, uint8_t* frame) { platform.read_screen(frame); }

// Sets every pixel of the frame to index 0.
void clear_frame(uint8_t* frame) { std::memset(frame, 0, FRAME_BYTES); }

void set_palette(Platform& platform, const uint8_t* palette) {
  // A null palette leaves the uploaded palette as it was.
  if (palette) platform.set_palette(palette);
}

void wait_retrace(Platform& platform) { platform.wait_retrace(); }

}  // namespace tk
