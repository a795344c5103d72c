// What the scene player's frame loop and the pre-calculation share: the
// fade ramp, the records a frame is rendered with, and the drawing of one
// whole frame of the loop.
#pragma once

#include <cstdint>

#include "render/renderer.h"

namespace tk {

struct Engine;
struct PlayerState;

// The fade threshold at the scene's time, while the ramp lasts.
void update_fade(PlayerState& player, int16_t scene_time);

// The engine's records for render_frame, drawn into draw_target with the
// current fade threshold: taken just before the frame is rendered.
RenderRecords render_records(Engine& engine);

// The moving backgrounds' phases, carried from frame to frame of a scene;
// only their low bytes count.
struct WavePhases {
  uint32_t x = 0, y = 0;
};

// One frame of the loop at the scene's current time: animation, camera,
// fade, the backgrounds and passes the options ask for, the scene, and the
// passes over the finished frame.  The picture to show is draw_target.
void draw_scene_frame(Engine& engine, WavePhases& waves);

}  // namespace tk
