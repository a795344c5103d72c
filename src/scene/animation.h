// Evaluates every keyframe track at scene_time, in integers, advancing
// each track's current key by at most one per frame.
#pragma once

#include "scene/model.h"

namespace tk {

void animate_scene(SceneModel& scene);
// The key indices back to the first key, as at the start of play.
void reset_animation(SceneModel& scene);

}  // namespace tk
