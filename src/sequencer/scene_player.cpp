/*
 * Sets a scene up from an argument list, then plays it against the platform clock in one of two
 * ways: drawing each frame live, or showing precalculated frames at a fixed rate. Both ways share
 * ctx.player.scene_start_clock and ctx.scene.scene_time, which is the clock's count since the
 * start, narrowed to 16 bits. After playing, quiet mode releases the scene and returns to the
 * caller. Otherwise any pending key is consumed and engine_exit ends the run.
 */
#include "sequencer/scene_player.h"

#include <cstdio>

#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/exit_report.h"
#include "engine/frame.h"
#include "engine/scene_mode_setup.h"
#include "engine/setup.h"
#include "scene/animation.h"
#include "sequencer/context.h"

namespace tk {
namespace {

void restart_animation(Context& ctx) {
  ctx.player.scene_start_clock = ctx.platform.clock();
  ctx.scene.scene_time = 0;
  reset_animation(ctx.scene);
}

// Checks for a key and for the end time before each frame, so the frame at or past scene_end_time
// is still drawn. Without looping, the next pass then stops. With looping, restart_animation sets
// the time back to 0 and the loop goes on until a key waits.
void frame_loop(Context& ctx) {
  SceneModel& s = ctx.scene;
  WavePhases waves;
  for (;;) {
    if (ctx.platform.key_waiting()) break;
    if (!(s.scene_end_time > s.scene_time)) break;
    s.scene_time = static_cast<int16_t>(ctx.platform.clock() - ctx.player.scene_start_clock);
    draw_scene_frame(ctx, waves);
    show_frame(ctx.platform, ctx.mem.draw_target);
    ++ctx.player.frame_count;
    if (ctx.options.loop && s.scene_time >= s.scene_end_time) restart_animation(ctx);
    if (s.has_smoke_object) smoke_step(ctx.special, s.objects[s.smoke_object]);
  }
}

void play_precalc_frames(Context& ctx) {
  SpecialState& sp = ctx.special;
  const int16_t rate = ctx.options.precalc_rate;
  ctx.scene.scene_time = 0;
  ctx.player.scene_start_clock = ctx.platform.clock();
  for (int32_t f = 0; f < sp.precalc_count; ++f) {
    // Frame f is due at f*100/rate clock ticks; at a rate of 25, frame 3 is due at 12. Integer
    // division can put two frames on the same tick, so neither is skipped, only shown back to
    // back.
    while (!(ctx.scene.scene_time >= f * 100 / rate)) {
      ctx.scene.scene_time = static_cast<int16_t>(ctx.platform.clock() - ctx.player.scene_start_clock);
      // Idles only while the frame is still not due, so a frame that is already due is shown at
      // once.
      if (!(ctx.scene.scene_time >= f * 100 / rate)) ctx.platform.idle();
    }
    show_frame(ctx.platform, sp.precalc_frames[f].get());
  }
}

}  // namespace

void run_scene(Context& ctx, int count, const char* const* arguments) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // Cleared before setup_scene so that only a scene which sets it gets smoke_setup and the
  // per-frame smoke_step.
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
