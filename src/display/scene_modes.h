// The special scene modes' frame work: the credits picture cycle, the
// smoke particles' motion and the capture of the shown picture as texture
// page 0.  Their pictures and blocks come from the engine's set-up.
#pragma once

#include <cstdint>

#include "display/scene_modes_state.h"
#include "scene/model.h"

namespace tk {

// Copies the cycle's current picture into the target; now is the timer
// tick clock, whose coarse steps pace the cycle.
void step_credits_animation(SpecialState& special, uint8_t* target, uint32_t now);
// Scatters the emitter's particles up its column, all young, and lets them
// drift 400 steps.
void start_smoke(SpecialState& special, SceneObject& emitter);
void smoke_step(SpecialState& special, SceneObject& emitter);
// The 320x200 screen shrunk into a 256x256 page.
void capture_screen(uint8_t* page, const uint8_t* screen);

}  // namespace tk
