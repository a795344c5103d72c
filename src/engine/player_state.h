// The scene player's run-time values: the scene clock's origin, the frame
// counter and the fade ramp.
#pragma once

#include <cstdint>

namespace tk {

struct PlayerState {
  uint32_t scene_start_clock = 0;
  int32_t frame_count = 0;
  uint8_t fade_threshold = 0;
  int32_t fade_start = 0;
  int32_t fade_end = 400;
  int32_t fade_factor = 1;
};

}  // namespace tk
