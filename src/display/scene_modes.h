// The credits picture cycle, smoke particles, pre-calculated playback and
// the capture of the shown picture as texture page 0.
#pragma once

namespace tk {

struct Context;

void load_credits_animation(Context& ctx);
void step_credits_animation(Context& ctx);
void smoke_setup(Context& ctx);
void smoke_step(Context& ctx);
void precalculate_frames(Context& ctx);
void play_precalc_frames(Context& ctx);
void capture_screen(Context& ctx);

}  // namespace tk
