#include "sequencer/scene_player.h"

#include <cstdio>

#include "display/backgrounds.h"
#include "display/color_tables.h"
#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/context.h"
#include "engine/exit_report.h"
#include "engine/setup.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "scene/animation.h"

namespace tk {
namespace {

// The scroll window's byte offsets from the camera; false at pitch 4000.
bool scroll_window(int16_t p, int16_t h, int32_t& column, int32_t& row_offset) {
  if (p == 4000) return false;
  const int32_t row = p < 4000 ? 100 - p / 10 : 100 + (8192 - p) / 10;
  column = 640 * h / 8192;
  row_offset = 640 * row;
  return true;
}

}  // namespace

void update_fade(Context& ctx) {
  PlayerState& pl = ctx.player;
  const int32_t t = ctx.scene.scene_time;
  if (t >= pl.fade_end) return;
  const int32_t v = 256 - (pl.fade_factor * (-t * 256)) / (pl.fade_end - pl.fade_start);
  pl.fade_threshold = static_cast<uint8_t>(v & 0xFF);
}

void draw_scroll_for_camera(Context& ctx) {
  int32_t column, row_offset;
  if (scroll_window(ctx.scene.camera.pitch, ctx.scene.camera.heading, column, row_offset))
    draw_scroll_background(ctx, column, row_offset);
}

namespace {

void restart_animation(Context& ctx) {
  ctx.player.scene_start_clock = ctx.platform.clock();
  ctx.scene.scene_time = 0;
  reset_animation(ctx);
}

void frame_loop(Context& ctx) {
  const EngineOptions& o = ctx.options;
  SceneModel& s = ctx.scene;
  EngineMemory& m = ctx.mem;
  uint32_t wave_x = 0, wave_y = 0;  // only their low bytes count
  for (;;) {
    if (ctx.platform.key_waiting()) break;
    if (!(s.scene_end_time > s.scene_time)) break;
    if (o.blur2) m.draw_target = m.blur_frame.get();
    if (o.loupe) m.draw_target = m.loupe_frame;
    s.scene_time = static_cast<int16_t>(ctx.platform.clock() - ctx.player.scene_start_clock);
    animate_scene(ctx);
    compute_camera(ctx, s.camera);
    update_fade(ctx);
    const int16_t p = s.camera.pitch, h = s.camera.heading;
    if (o.bg_scroll) draw_scroll_for_camera(ctx);
    if (o.bg_static) draw_static_background(ctx);
    if (o.blur1) blur1_pass(ctx);
    if (o.clear_each_frame) clear_frame(m.draw_target);
    if (o.credits) step_credits_animation(ctx);
    if (o.bg_deform && p != 4000) {
      const int32_t y = p < 4000 ? -(p / 10) : (8192 - p) / 10;
      draw_deformed_background(ctx, m.texture_pages[0], static_cast<uint8_t>(h / 10), static_cast<uint8_t>(y));
    }
    if (o.bg_wave) {
      draw_deformed_background(ctx, m.texture_pages[0], static_cast<uint8_t>(wave_x), static_cast<uint8_t>(wave_y));
      wave_x += 1;
      wave_y += 1;
    }
    if (o.floor_mode) {
      draw_deformed_background(ctx, m.texture_pages[3], static_cast<uint8_t>(wave_x), static_cast<uint8_t>(wave_y));
      wave_x += 15;
      wave_y += 30;
      blend_floor_light(ctx);
    }
    render_frame(ctx);
    if (o.blur2) {
      m.draw_target = m.scene_frame.get();
      blur2_pass(ctx);
    }
    if (o.loupe) {
      m.draw_target = m.scene_frame.get();
      apply_loupe(ctx);
    }
    if (o.logo_overlay) draw_logo_overlay(ctx);
    show_frame(ctx, m.draw_target);
    ++ctx.player.frame_count;
    if (o.loop && s.scene_time >= s.scene_end_time) restart_animation(ctx);
    if (s.has_smoke_object) smoke_step(ctx);
  }
}

}  // namespace

void run_scene(Context& ctx, int count, const char* const* arguments) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ctx.scene.has_smoke_object = 0;
  setup_scene(ctx, ArgList{count, arguments});
  if (ctx.scene.has_smoke_object) smoke_setup(ctx);
  if (ctx.options.precalc) {
    play_precalc_frames(ctx);
  } else {
    frame_loop(ctx);
  }
  if (ctx.options.quiet) {
    release_scene(ctx);
    return;
  }
  if (ctx.platform.key_waiting()) ctx.platform.read_key();
  engine_exit(ctx, 0);
}

}  // namespace tk
