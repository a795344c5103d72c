#include "sequencer/scene_player.h"

#include <cstdio>

#include "display/backgrounds.h"
#include "display/color_tables.h"
#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/exit_report.h"
#include "engine/frame.h"
#include "engine/scene_mode_setup.h"
#include "engine/setup.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "scene/animation.h"
#include "sequencer/context.h"

namespace tk {
namespace {

void restart_animation(Context& ctx) {
  ctx.player.scene_start_clock = ctx.platform.clock();
  ctx.scene.scene_time = 0;
  reset_animation(ctx.scene);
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
    animate_scene(s);
    compute_camera(m.trig, s.camera);
    update_fade(ctx.player, s.scene_time);
    const int16_t p = s.camera.pitch, h = s.camera.heading;
    uint8_t* const maps = m.background_memory.get();
    if (o.bg_scroll) draw_scroll_for_camera(m.draw_target, maps, s.camera);
    if (o.bg_static) draw_static_background(m.draw_target, maps);
    if (o.blur1) blur1_pass(m.draw_target, m.blur_table);
    if (o.clear_each_frame) clear_frame(m.draw_target);
    if (o.credits) step_credits_animation(ctx.special, m.draw_target, ctx.platform.tick_clock());
    if (o.bg_deform && p != 4000) {
      const int32_t y = p < 4000 ? -(p / 10) : (8192 - p) / 10;
      draw_deformed_background(m.draw_target, maps, m.texture_pages[0], static_cast<uint8_t>(h / 10),
                               static_cast<uint8_t>(y));
    }
    if (o.bg_wave) {
      draw_deformed_background(m.draw_target, maps, m.texture_pages[0], static_cast<uint8_t>(wave_x),
                               static_cast<uint8_t>(wave_y));
      wave_x += 1;
      wave_y += 1;
    }
    if (o.floor_mode) {
      draw_deformed_background(m.draw_target, maps, m.texture_pages[3], static_cast<uint8_t>(wave_x),
                               static_cast<uint8_t>(wave_y));
      wave_x += 15;
      wave_y += 30;
      blend_floor_light(m.draw_target, m.overlay_frame.get(), m.transparency_table.get());
    }
    render_frame(render_records(ctx));
    if (o.blur2) {
      m.draw_target = m.scene_frame.get();
      blur2_pass(m.scene_frame.get(), m.blur_frame.get(), m.blur_table);
    }
    if (o.loupe) {
      m.draw_target = m.scene_frame.get();
      apply_loupe(m.draw_target, maps, m.loupe_frame);
    }
    if (o.logo_overlay) draw_logo_overlay(m.draw_target, m.overlay_frame.get());
    show_frame(ctx.platform, m.draw_target);
    ++ctx.player.frame_count;
    if (o.loop && s.scene_time >= s.scene_end_time) restart_animation(ctx);
    if (s.has_smoke_object) smoke_step(ctx.special, s.objects[s.smoke_object]);
  }
}

void play_precalc_frames(Context& ctx) {
  SpecialState& sp = ctx.special;
  const int16_t rate = ctx.options.precalc_rate;
  ctx.scene.scene_time = 0;
  ctx.player.scene_start_clock = ctx.platform.clock();
  for (int32_t f = 0; f < sp.precalc_count; ++f) {
    while (!(ctx.scene.scene_time >= f * 100 / rate)) {
      ctx.scene.scene_time = static_cast<int16_t>(ctx.platform.clock() - ctx.player.scene_start_clock);
      if (!(ctx.scene.scene_time >= f * 100 / rate)) ctx.platform.idle();
    }
    show_frame(ctx.platform, sp.precalc_frames[f].get());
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
