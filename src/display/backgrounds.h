// Full-screen passes that lay a picture under the scene or remap the
// finished frame; each is one sweep over the 64000 pixels of the target.
#pragma once

#include <cstdint>

#include "scene/model.h"

namespace tk {

// A 320x200 picture copied whole.
void draw_static_background(uint8_t* target, const uint8_t* picture);
// A 320x200 window of a 640x400 picture, from byte offsets.
void draw_scroll_background(uint8_t* target, const uint8_t* picture, int32_t column_offset, int32_t row_offset);
// The scrolling background's window taken from the camera's angles;
// nothing is drawn at pitch 4000.
void draw_scroll_for_camera(uint8_t* target, const uint8_t* picture, const Camera& camera);
// The page read through the x map and the y map behind it, each moved by
// its phase.
void draw_deformed_background(uint8_t* target, const uint8_t* maps, const uint8_t* page, uint8_t phase_x,
                              uint8_t phase_y);
void blend_floor_light(uint8_t* target, const uint8_t* light, const uint8_t* transparency);
// The magnifier: each pixel taken from the lens frame where the maps point.
void apply_loupe(uint8_t* target, const uint8_t* maps, const uint8_t* lens);
// The logo's non-zero pixels over the frame.
void draw_logo_overlay(uint8_t* target, const uint8_t* logo);

}  // namespace tk
