/*
 * Draws one scene frame into the current draw target: the blur and loupe options pick that target,
 * then the scene, camera and fade advance, the enabled backgrounds and credits picture are laid
 * down in a fixed order, the scene is rendered over them, and the blur, loupe and logo passes
 * finish into the scene frame. WavePhases is carried between frames by the caller.
 */
#include "engine/frame.h"

#include "display/backgrounds.h"
#include "display/color_tables.h"
#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/engine.h"
#include "render/camera.h"
#include "scene/animation.h"

namespace tk {

void update_fade(PlayerState& pl, int16_t scene_time) {
  const int32_t t = scene_time;
  // From fade_end on the threshold keeps its last value.
  if (t >= pl.fade_end) return;
  // With factor 1, start 0, end 100 and time 50: 256 - (1 * -12800) / 100 = 384, stored as 128.
  const int32_t v = 256 - (pl.fade_factor * (-t * 256)) / (pl.fade_end - pl.fade_start);
  // Only the low byte is kept, so 256 becomes 0.
  pl.fade_threshold = static_cast<uint8_t>(v & 0xFF);
}

RenderRecords render_records(Engine& e) {
  EngineMemory& m = e.mem;
  const SpecialState& sp = e.special;
  return RenderRecords{
      .scene = e.scene,
      .fill = e.fill,
      .draw = e.draw,
      .sort_scratch = reinterpret_cast<DrawEntry*>(m.sort_scratch.get()),
      .trig = m.trig,
      .focal_length = e.options.focal_length,
      .target = m.draw_target,
      .texture_pages = m.texture_pages,
      .transparency = m.transparency_table.get(),
      .fade_threshold = e.player.fade_threshold,
      .smoke = SmokeSprites{sp.smoke_sprites.get(), sp.smoke_age.get(), sp.smoke_count},
  };
}

void draw_scene_frame(Engine& e, WavePhases& waves) {
  const EngineOptions& o = e.options;
  SceneModel& s = e.scene;
  EngineMemory& m = e.mem;
  if (o.blur2) m.draw_target = m.blur_frame.get();
  // Set after blur2, so the loupe target wins when both are on.
  if (o.loupe) m.draw_target = m.loupe_frame;
  animate_scene(s);
  compute_camera(m.trig, s.camera);
  update_fade(e.player, s.scene_time);
  const int16_t p = s.camera.pitch, h = s.camera.heading;
  uint8_t* const maps = m.background_memory.get();
  if (o.bg_scroll) draw_scroll_for_camera(m.draw_target, maps, s.camera);
  if (o.bg_static) draw_static_background(m.draw_target, maps);
  if (o.blur1) blur1_pass(m.draw_target, m.blur_table);
  // Runs after the background steps, so with it on they are wiped.
  if (o.clear_each_frame) clear_frame(m.draw_target);
  if (o.credits) step_credits_animation(e.special, m.draw_target, e.platform.tick_clock());
  // Pitch 4000 draws nothing; below, y is -(p / 10), above, (8192 - p) / 10: 3000 gives -300, sent
  // as 212, and 5000 gives 319, sent as 63.
  if (o.bg_deform && p != 4000) {
    const int32_t y = p < 4000 ? -(p / 10) : (8192 - p) / 10;
    draw_deformed_background(m.draw_target, maps, m.texture_pages[0], static_cast<uint8_t>(h / 10),
                             static_cast<uint8_t>(y));
  }
  // Wave and floor share the phases: both on advance each by 16 and 31 a frame.
  if (o.bg_wave) {
    draw_deformed_background(m.draw_target, maps, m.texture_pages[0], static_cast<uint8_t>(waves.x),
                             static_cast<uint8_t>(waves.y));
    waves.x += 1;
    waves.y += 1;
  }
  if (o.floor_mode) {
    draw_deformed_background(m.draw_target, maps, m.texture_pages[3], static_cast<uint8_t>(waves.x),
                             static_cast<uint8_t>(waves.y));
    waves.x += 15;
    waves.y += 30;
    blend_floor_light(m.draw_target, m.overlay_frame.get(), m.transparency_table.get());
  }
  // Renders into whichever target the options left.
  render_frame(render_records(e));
  if (o.blur2) {
    // Blur2 mixes the blur frame into the scene frame, which becomes the target again.
    m.draw_target = m.scene_frame.get();
    blur2_pass(m.scene_frame.get(), m.blur_frame.get(), m.blur_table);
  }
  if (o.loupe) {
    m.draw_target = m.scene_frame.get();
    // The loupe frame's picture is read back into the scene frame through the maps.
    apply_loupe(m.draw_target, maps, m.loupe_frame);
  }
  // The logo goes over the finished picture last.
  if (o.logo_overlay) draw_logo_overlay(m.draw_target, m.overlay_frame.get());
}

}  // namespace tk
