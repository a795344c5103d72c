#include "display/scene_modes.h"

#include <cstring>

#include "core/frame.h"

namespace tk {

int random15(SpecialState& s) {
  // The linear congruential generator of the C standard's example.
  s.random_state = s.random_state * 1103515245u + 12345u;
  return static_cast<int>((s.random_state / 65536u) % 32768u);
}

void step_credits_animation(SpecialState& sp, uint8_t* target, uint32_t now) {
  // The cycle's pace comes from the timer's coarse steps: it moves once a
  // tick on a machine faster than the tick rate, once a frame on a slower one.
  if (now - sp.anim_last_clock > 2) ++sp.anim_frame_index;
  if (sp.anim_frame_index > 20) sp.anim_frame_index = 0;
  // A fourth credits scene finds the pictures already given back.
  if (sp.anim_frame_index >= 0 && sp.anim_frames[sp.anim_frame_index])
    std::memcpy(target, sp.anim_frames[sp.anim_frame_index].get(), FRAME_BYTES);
  sp.anim_last_clock = now;
}

void start_smoke(SpecialState& sp, SceneObject& o) {
  for (int v = 0; v < sp.smoke_count; ++v) {
    o.vertices[v] = {0, -(random15(sp) / 100), 0};
    sp.smoke_age[v] = 3;
  }
  for (int i = 0; i < 400; ++i) smoke_step(sp, o);
}

void smoke_step(SpecialState& sp, SceneObject& o) {
  for (int v = 0; v < sp.smoke_count; ++v) {
    Vec3i& p = o.vertices[v];
    p.x += (random15(sp) >> 11) - 14;
    p.y -= random15(sp) >> 12;
    p.z += (random15(sp) >> 11) - 6;
    sp.smoke_age[v] += 10;
    if (p.y < -SMOKE_TOP) {
      p = {0, 0, 0};
      sp.smoke_age[v] = 0;
    }
  }
}

void capture_screen(uint8_t* page, const uint8_t* screen) {
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) page[r * 256 + c] = screen[(r * 200 / 256) * 320 + c * 320 / 256];
}

}  // namespace tk
