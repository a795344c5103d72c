// State of the special scene modes: the credits picture cycle (which lives
// across the credits scenes), the smoke particles, the pre-calculated
// frames, and the run's 15-bit pseudo-random generator.
#pragma once

#include <cstdint>

#include "core/block.h"

namespace tk {

constexpr int ANIM_FRAMES = 22;
constexpr int MAX_PRECALC_FRAMES = 200;
constexpr int32_t SMOKE_TOP = 300;

struct SpecialState {
  Block anim_frames[ANIM_FRAMES];
  int16_t anim_frame_index = 0;
  uint32_t anim_last_clock = 0;
  Block smoke_sprites;                   // 65536
  std::unique_ptr<int32_t[]> smoke_age;  // one per emitter vertex
  int32_t smoke_count = 0;               // entries of smoke_age
  Block precalc_frames[MAX_PRECALC_FRAMES];
  int32_t precalc_count = 0;
  uint32_t random_state = 1;  // never seeded: every run draws the same numbers
};

// The next number of the 15-bit generator, 0 to 32767.
int random15(SpecialState& s);

}  // namespace tk
