#include "display/backgrounds.h"

#include <algorithm>
#include <cstring>

#include "core/frame.h"
#include "display/pass_kernels.h"

namespace tk {
namespace {

constexpr int32_t PICTURE_BYTES = 512000;
constexpr int32_t PICTURE_ROW = 640;
constexpr int32_t MAP_Y = 64000;

// The scroll window's byte offsets from the camera; false at pitch 4000.
bool scroll_window(int16_t p, int16_t h, int32_t& column, int32_t& row_offset) {
  if (p == 4000) return false;
  const int32_t row = p < 4000 ? 100 - p / 10 : 100 + (8192 - p) / 10;
  column = 640 * h / 8192;
  row_offset = 640 * row;
  return true;
}

}  // namespace

void draw_static_background(uint8_t* target, const uint8_t* picture) {
  std::memcpy(target, picture, FRAME_BYTES);
}

void draw_scroll_background(uint8_t* target, const uint8_t* picture, int32_t column_offset, int32_t row_offset) {
  // The window never leaves background memory, whatever the camera does.
  const int32_t last_start = PICTURE_BYTES - (199 * PICTURE_ROW + 320);
  const int32_t start = std::clamp(1280 + row_offset + column_offset, 0, last_start);
  const uint8_t* src = picture + start;
  // Rows of a fixed 320 bytes, copied in place of 200 calls to the
  // library's copy, whose set-up costs as much as a short row.
  for (int row = 0; row < 200; ++row)
    for (int i = 0; i < 320; i += 16) std::memcpy(target + row * 320 + i, src + row * PICTURE_ROW + i, 16);
}

void draw_scroll_for_camera(uint8_t* target, const uint8_t* picture, const Camera& camera) {
  int32_t column, row_offset;
  if (scroll_window(camera.pitch, camera.heading, column, row_offset))
    draw_scroll_background(target, picture, column, row_offset);
}

void draw_deformed_background(uint8_t* target, const uint8_t* maps, const uint8_t* page, uint8_t phase_x,
                              uint8_t phase_y) {
  // The y map gives the page row, the x map the column.
  chosen_pass_kernels().look_up_pairs(target, maps + MAP_Y, maps, phase_y, phase_x, page);
}

void blend_floor_light(uint8_t* target, const uint8_t* light, const uint8_t* table) {
  chosen_pass_kernels().look_up_pairs(target, target, light, 0, 0, table);
}

void apply_loupe(uint8_t* target, const uint8_t* maps, const uint8_t* lens) {
  chosen_pass_kernels().look_up_lens(target, maps, maps + MAP_Y, lens);
}

void draw_logo_overlay(uint8_t* target, const uint8_t* logo) { chosen_pass_kernels().overlay(target, logo); }

}  // namespace tk
