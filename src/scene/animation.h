// Evaluates every keyframe track at scene_time, in integers, advancing
// each track's current key by at most one per frame.
#pragma once

namespace tk {

struct Context;

void animate_scene(Context& ctx);
// The key indices back to the first key, as at the start of play.
void reset_animation(Context& ctx);

}  // namespace tk
