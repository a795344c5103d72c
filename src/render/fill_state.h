// Shared state of the span fillers: the triangle's corners, the texture
// page, the clip window and the rows the last triangle drawn covered.
#pragma once

#include <cstdint>

namespace tk {

struct FillVertex {
  int16_t x, y, u, v;
};

struct FillState {
  FillVertex fill_vertices[3]{};
  const uint8_t* fill_texture = nullptr;  // start of a 256x256 page
  uint8_t fill_color = 0;
  int16_t clip_top = 0;      // rows must be greater than this
  int16_t clip_bottom = 199; // last row that may be written
  int16_t clip_left = 0;     // first column that may be written
  int16_t clip_right = 320;  // spans stop before this column
  int16_t span_first_row = 0;   // the rows of the last triangle drawn,
  int16_t span_last_row = 199;  // the window's top row included
};

inline void set_clip_window(FillState& f, int16_t top, int16_t bottom, int16_t left, int16_t right) {
  f.clip_top = top;
  f.clip_bottom = bottom;
  f.clip_left = left;
  f.clip_right = right;
}

}  // namespace tk
