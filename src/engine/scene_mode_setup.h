// The special scene modes' set-up: the credits pictures, the smoke sprites
// and particles, and the pre-calculated frames.  Their per-frame work lies
// in display/scene_modes.
#pragma once

namespace tk {

struct Engine;

// The 22 pictures of the credits cycle, kept across the credits scenes.
void load_credits_animation(Engine& engine);
// The sprite sheet and one age per vertex of the smoke object, the
// particles started and run for a while.
void smoke_setup(Engine& engine);
// Every frame of the scene at precalc_rate frames a second, drawn as the
// frame loop would draw it and kept for play_precalc_frames.
void precalculate_frames(Engine& engine);

}  // namespace tk
