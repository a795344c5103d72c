// One frame's list of things to draw, farthest first after sorting.
#pragma once

#include <cstdint>

namespace tk {

constexpr int DRAW_LIST_CAPACITY = 20100;
constexpr int SORT_SCRATCH_BYTES = 524288;
constexpr int32_t BACKDROP_KEY = 32000;

struct DrawEntry {
  int32_t key;     // larger is farther
  int16_t object;  // index into the object table
  int16_t index;   // face, or vertex for the per-vertex modes
};

struct DrawList {
  DrawEntry entries[DRAW_LIST_CAPACITY];
  int16_t draw_count = 0;
};

}  // namespace tk
