/*
 * Prepares the data that the credits, smoke and pre-calculated playback modes need before a scene
 * plays. The credits pictures and the smoke sprites are decoded through the library into blocks
 * held in SpecialState. precalculate_frames runs the frame pipeline once per stored frame, points
 * draw_target elsewhere while it draws, and puts draw_target back when it is done.
 */
#include "engine/scene_mode_setup.h"

#include <cstring>

#include "core/program_exit.h"
#include "data/pcx.h"
#include "display/backgrounds.h"
#include "display/color_tables.h"
#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/engine.h"
#include "engine/exit_report.h"
#include "engine/frame.h"
#include "engine/loading.h"
#include "render/camera.h"
#include "render/renderer.h"
#include "scene/animation.h"

namespace tk {

void load_credits_animation(Engine& e) {
  SpecialState& sp = e.special;
  for (Block& frame : sp.anim_frames) frame = request_bytes(e, FRAME_BYTES);
  constexpr size_t TEMPORARY_BYTES = 100000;
  Block temporary(new (std::nothrow) uint8_t[TEMPORARY_BYTES]);
  // If this buffer cannot be had, the program ends with status 0 rather than through the engine's
  // memory end.
  if (!temporary) end_program(0);
  for (int j = 0; j < ANIM_FRAMES; ++j) {
    char name[] = "00000.zol";
    // Digits 3 and 4 carry the frame number: j = 7 gives "00007.zol" and j = 15 gives "00015.zol".
    name[3] = static_cast<char>('0' + j / 10);
    name[4] = static_cast<char>('0' + j % 10);
    fetch_entry(e, e.options.library_file, name, temporary, TEMPORARY_BYTES);
    const int32_t length = fetch_size(e, e.options.library_file, name);
    if (!decode_pcx(temporary.get(), static_cast<size_t>(length), sp.anim_frames[j].get(), FRAME_BYTES,
                    e.current_palette))
      fail(e, Failure{FailureKind::BadPicture, name});
  }
}

void smoke_setup(Engine& e) {
  SpecialState& sp = e.special;
  sp.smoke_sprites = request_bytes(e, 65536);
  load_picture(e, e.options.library_file, "sprfume.pcx", sp.smoke_sprites.get(), 65536);
  SceneObject& o = e.scene.objects[e.scene.smoke_object];
  // An object without a vertex array counts as 0 vertices, and the age array still gets one entry,
  // so the request is never for zero.
  const int n = o.vertices ? o.vertex_count : 0;
  sp.smoke_age = request<int32_t>(e, n > 0 ? n : 1);
  sp.smoke_count = n;
  start_smoke(sp, o);
}

void precalculate_frames(Engine& e) {
  SpecialState& sp = e.special;
  EngineMemory& m = e.mem;
  const EngineOptions& o = e.options;
  // Frames = rate × end time / 100, so scene time counts hundredths of a second: a rate of 25 and
  // an end time of 800 give 200 frames.
  int32_t n = o.precalc_rate * e.scene.scene_end_time / 100;
  if (n > MAX_PRECALC_FRAMES) engine_exit(e, 1);
  if (n < 0) n = 0;
  for (int32_t j = 0; j < n; ++j) sp.precalc_frames[j] = request_bytes(e, FRAME_BYTES);
  uint8_t* const saved = m.draw_target;
  for (int32_t j = 0; j < n; ++j) {
    m.draw_target = o.blur2 ? m.blur_frame.get() : sp.precalc_frames[j].get();
    // Frame j is drawn at j × 100 / rate: with a rate of 25, frame 3 is at time 12.
    e.scene.scene_time = static_cast<int16_t>(j * 100 / o.precalc_rate);
    animate_scene(e.scene);
    compute_camera(m.trig, e.scene.camera);
    update_fade(e.player, e.scene.scene_time);
    if (o.bg_scroll) draw_scroll_for_camera(m.draw_target, m.background_memory.get(), e.scene.camera);
    if (o.bg_static) draw_static_background(m.draw_target, m.background_memory.get());
    if (o.blur1) blur1_pass(m.draw_target, m.blur_table);
    // The clear comes after any background or blur1 pass; /b1, /f1 and /f2 all turn
    // clear_each_frame off, so it does not wipe what those passes drew.
    if (o.clear_each_frame) clear_frame(m.draw_target);
    render_frame(render_records(e));
    if (o.blur2) {
      m.draw_target = m.scene_frame.get();
      blur2_pass(m.scene_frame.get(), m.blur_frame.get(), m.blur_table);
      // The blended picture is the one to play back.
      std::memcpy(sp.precalc_frames[j].get(), m.scene_frame.get(), FRAME_BYTES);
    }
    ++sp.precalc_count;
    ++e.player.frame_count;
  }
  // The saved target is restored, so the live loop draws where set-up left it.
  m.draw_target = saved;
}

}  // namespace tk
