#include "display/backgrounds.h"

#include <algorithm>
#include <cstring>

#include "display/vga.h"
#include "engine/context.h"

namespace tk {
namespace {

constexpr int32_t PICTURE_BYTES = 512000;
constexpr int32_t PICTURE_ROW = 640;
constexpr int32_t MAP_Y = 64000;

}  // namespace

void draw_static_background(Context& ctx) {
  std::memcpy(ctx.mem.draw_target, ctx.mem.background_memory.get(), FRAME_BYTES);
}

void draw_scroll_background(Context& ctx, int32_t column_offset, int32_t row_offset) {
  // The window never leaves background memory, whatever the camera does.
  const int32_t last_start = PICTURE_BYTES - (199 * PICTURE_ROW + 320);
  const int32_t start = std::clamp(1280 + row_offset + column_offset, 0, last_start);
  const uint8_t* src = ctx.mem.background_memory.get() + start;
  uint8_t* dst = ctx.mem.draw_target;
  for (int row = 0; row < 200; ++row) std::memcpy(dst + row * 320, src + row * PICTURE_ROW, 320);
}

void draw_deformed_background(Context& ctx, const uint8_t* page, uint8_t phase_x, uint8_t phase_y) {
  const uint8_t* xmap = ctx.mem.background_memory.get();
  const uint8_t* ymap = xmap + MAP_Y;
  uint8_t* dst = ctx.mem.draw_target;
  for (int i = 0; i < FRAME_BYTES; ++i) {
    const uint8_t column = static_cast<uint8_t>(xmap[i] + phase_x);
    const uint8_t row = static_cast<uint8_t>(ymap[i] + phase_y);
    dst[i] = page[row << 8 | column];
  }
}

void blend_floor_light(Context& ctx) {
  uint8_t* dst = ctx.mem.draw_target;
  const uint8_t* light = ctx.mem.overlay_frame.get();
  const uint8_t* table = ctx.mem.transparency_table.get();
  for (int i = 0; i < FRAME_BYTES; ++i) dst[i] = table[dst[i] * 256 + light[i]];
}

void apply_loupe(Context& ctx) {
  const uint8_t* xmap = ctx.mem.background_memory.get();
  const uint8_t* ymap = xmap + MAP_Y;
  const uint8_t* lens = ctx.mem.loupe_frame;
  uint8_t* dst = ctx.mem.draw_target;
  for (int i = 0; i < FRAME_BYTES; ++i) dst[i] = lens[(ymap[i] * 320 + xmap[i]) & 0xFFFF];
}

void draw_logo_overlay(Context& ctx) {
  const uint8_t* logo = ctx.mem.overlay_frame.get();
  uint8_t* dst = ctx.mem.draw_target;
  for (int i = 0; i < FRAME_BYTES; ++i)
    if (logo[i]) dst[i] = logo[i];
}

}  // namespace tk
