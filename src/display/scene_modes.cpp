#include "display/scene_modes.h"

#include <cstring>

#include "data/archive.h"
#include "data/pcx.h"
#include "display/backgrounds.h"
#include "display/color_tables.h"
#include "display/vga.h"
#include "engine/context.h"
#include "engine/exit_report.h"
#include "engine/program_exit.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "scene/animation.h"
#include "sequencer/scene_player.h"

namespace tk {

void load_credits_animation(Context& ctx) {
  SpecialState& sp = ctx.special;
  for (Block& frame : sp.anim_frames) frame = request_bytes(ctx, FRAME_BYTES);
  constexpr size_t TEMPORARY_BYTES = 100000;
  Block temporary(new (std::nothrow) uint8_t[TEMPORARY_BYTES]);
  if (!temporary) end_program(0);
  for (int j = 0; j < ANIM_FRAMES; ++j) {
    char name[] = "00000.zol";
    name[3] = static_cast<char>('0' + j / 10);
    name[4] = static_cast<char>('0' + j % 10);
    load_entry(ctx, ctx.options.library_file, name, temporary, TEMPORARY_BYTES);
    const int32_t length = entry_size(ctx, ctx.options.library_file, name);
    if (!decode_pcx(ctx, temporary.get(), static_cast<size_t>(length), sp.anim_frames[j].get(), FRAME_BYTES))
      bad_picture(ctx, name);
  }
}

void step_credits_animation(Context& ctx) {
  SpecialState& sp = ctx.special;
  // The cycle's pace comes from the timer's coarse steps: it moves once a
  // tick on a machine faster than the tick rate, once a frame on a slower one.
  const uint32_t now = ctx.platform.tick_clock();
  if (now - sp.anim_last_clock > 2) ++sp.anim_frame_index;
  if (sp.anim_frame_index > 20) sp.anim_frame_index = 0;
  // A fourth credits scene finds the pictures already given back.
  if (sp.anim_frame_index >= 0 && sp.anim_frames[sp.anim_frame_index])
    std::memcpy(ctx.mem.draw_target, sp.anim_frames[sp.anim_frame_index].get(), FRAME_BYTES);
  sp.anim_last_clock = now;
}

void smoke_setup(Context& ctx) {
  SpecialState& sp = ctx.special;
  sp.smoke_sprites = request_bytes(ctx, 65536);
  load_picture(ctx, ctx.options.library_file, "sprfume.pcx", sp.smoke_sprites.get(), 65536);
  SceneObject& o = ctx.scene.objects[ctx.scene.smoke_object];
  const int n = o.vertices ? o.vertex_count : 0;
  sp.smoke_age = request<int32_t>(ctx, n > 0 ? n : 1);
  sp.smoke_count = n;
  for (int v = 0; v < n; ++v) {
    o.vertices[v] = {0, -(random15(sp) / 100), 0};
    sp.smoke_age[v] = 3;
  }
  for (int i = 0; i < 400; ++i) smoke_step(ctx);
}

void smoke_step(Context& ctx) {
  SpecialState& sp = ctx.special;
  SceneObject& o = ctx.scene.objects[ctx.scene.smoke_object];
  for (int v = 0; v < sp.smoke_count; ++v) {
    Vec3i& p = o.vertices[v];
    p.x += (random15(sp) >> 11) - 14;
    p.y -= random15(sp) >> 12;
    p.z += (random15(sp) >> 11) - 6;
    sp.smoke_age[v] += 10;
    if (p.y < -SMOKE_TOP) {
      p = {0, 0, 0};
      sp.smoke_age[v] = 0;
    }
  }
}

void precalculate_frames(Context& ctx) {
  SpecialState& sp = ctx.special;
  EngineMemory& m = ctx.mem;
  const EngineOptions& o = ctx.options;
  int32_t n = o.precalc_rate * ctx.scene.scene_end_time / 100;
  if (n > MAX_PRECALC_FRAMES) engine_exit(ctx, 1);
  if (n < 0) n = 0;
  for (int32_t j = 0; j < n; ++j) sp.precalc_frames[j] = request_bytes(ctx, FRAME_BYTES);
  uint8_t* const saved = m.draw_target;
  for (int32_t j = 0; j < n; ++j) {
    m.draw_target = o.blur2 ? m.blur_frame.get() : sp.precalc_frames[j].get();
    ctx.scene.scene_time = static_cast<int16_t>(j * 100 / o.precalc_rate);
    animate_scene(ctx);
    compute_camera(ctx, ctx.scene.camera);
    update_fade(ctx);
    if (o.bg_scroll) draw_scroll_for_camera(ctx);
    if (o.bg_static) draw_static_background(ctx);
    if (o.blur1) blur1_pass(ctx);
    if (o.clear_each_frame) clear_frame(m.draw_target);
    render_frame(ctx);
    if (o.blur2) {
      m.draw_target = m.scene_frame.get();
      blur2_pass(ctx);
      // The blended picture is the one to play back.
      std::memcpy(sp.precalc_frames[j].get(), m.scene_frame.get(), FRAME_BYTES);
    }
    ++sp.precalc_count;
    ++ctx.player.frame_count;
  }
  m.draw_target = saved;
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
    show_frame(ctx, sp.precalc_frames[f].get());
  }
}

void capture_screen(Context& ctx) {
  uint8_t* page = ctx.mem.texture_pages[0];
  const uint8_t* screen = ctx.platform.screen();
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) page[r * 256 + c] = screen[(r * 200 / 256) * 320 + c * 320 / 256];
}

}  // namespace tk
