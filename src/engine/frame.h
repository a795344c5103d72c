// What the scene player's frame loop and the pre-calculation share: the
// fade ramp and the records a frame is rendered with.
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

}  // namespace tk
