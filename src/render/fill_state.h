// Shared state of the span fillers: the triangle's corners, the texture
// page, the clip window and the per-row edge tables, which persist from one
// triangle to the next so that only the rows last used need resetting.
#pragma once

#include <cstdint>

namespace tk {

constexpr int EDGE_ROWS = 200;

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
  int16_t left_x[EDGE_ROWS]{}, left_u[EDGE_ROWS]{}, left_v[EDGE_ROWS]{};
  int16_t right_x[EDGE_ROWS]{}, right_u[EDGE_ROWS]{}, right_v[EDGE_ROWS]{};
  int16_t span_first_row = 0;
  int16_t span_last_row = 199;
};

// Sets the clip window.  The rows keep ends reset for the old window, so
// the next triangle resets every row, as the very first one does.
inline void set_clip_window(FillState& f, int16_t top, int16_t bottom, int16_t left, int16_t right) {
  f.clip_top = top;
  f.clip_bottom = bottom;
  f.clip_left = left;
  f.clip_right = right;
  f.span_first_row = 0;
  f.span_last_row = EDGE_ROWS - 1;
}

}  // namespace tk
