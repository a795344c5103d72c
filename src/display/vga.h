// The system's whole contact with the display: the two modes, showing and
// reading back a frame, blanking a frame, the palette and the retrace.
#pragma once

#include <cstdint>

#include "core/frame.h"
#include "platform/platform.h"

namespace tk {

void set_graphics_mode(Platform& platform);
void set_text_mode(Platform& platform);
void show_frame(Platform& platform, const uint8_t* frame);
void read_screen(Platform& platform, uint8_t* frame);
void clear_frame(uint8_t* frame);
// Uploads all 256 entries of the palette; nothing when there is none.
void set_palette(Platform& platform, const uint8_t* palette);
void wait_retrace(Platform& platform);

}  // namespace tk
