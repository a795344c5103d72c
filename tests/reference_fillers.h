// The span fillers as they are defined: per-row edge tables reset over
// every row, each edge walked from its top corner with a division per
// step, and a division per row for the texture steps.  The fillers must
// draw the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "render/fill_state.h"
#include "render/texture.h"

namespace tk::reference {

struct Tables {
  int16_t left_x[200], left_u[200], left_v[200];
  int16_t right_x[200], right_u[200], right_v[200];
};

inline void scan_edge(const FillState& f, Tables& t, const FillVertex& s, const FillVertex& e) {
  const int32_t dy = e.y - s.y;
  const int32_t ex = static_cast<int16_t>(e.x - s.x) * 65536;
  const int32_t eu = static_cast<int16_t>(e.u - s.u) * 65536;
  const int32_t ev = static_cast<int16_t>(e.v - s.v) * 65536;
  const int32_t dx = dy == 0 ? ex : ex / dy, du = dy == 0 ? eu : eu / dy, dv = dy == 0 ? ev : ev / dy;
  int32_t x = s.x * 65536, u = s.u * 65536, v = s.v * 65536;
  for (int32_t y = s.y; y <= e.y; ++y) {
    if (y > f.clip_top && y <= f.clip_bottom) {
      const int16_t X = static_cast<int16_t>(x >> 16);
      if (X < t.left_x[y]) {
        t.left_x[y] = X;
        t.left_u[y] = static_cast<int16_t>(u >> 16);
        t.left_v[y] = static_cast<int16_t>(v >> 16);
      }
      if (X >= t.right_x[y]) {
        t.right_x[y] = X;
        t.right_u[y] = static_cast<int16_t>(u >> 16);
        t.right_v[y] = static_cast<int16_t>(v >> 16);
      }
    }
    x += dx;
    u += du;
    v += dv;
  }
}

// Calls pixel(target byte, page, texel index) for every pixel of the
// triangle; flat fillers ignore the texel.
template <class Pixel>
void fill(FillState f, uint8_t* target, Pixel pixel) {
  FillVertex* c = f.fill_vertices;
  const int16_t max_x = std::max({c[0].x, c[1].x, c[2].x});
  const int16_t min_x = std::min({c[0].x, c[1].x, c[2].x});
  if (max_x <= f.clip_left || min_x > f.clip_right) return;
  if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  if (c[1].y > c[2].y) {
    std::swap(c[1], c[2]);
    if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  }
  if (c[0].y > f.clip_bottom || c[2].y <= f.clip_top) return;
  Tables t{};
  for (int y = 0; y < 200; ++y) {
    t.left_x[y] = f.clip_right;
    t.right_x[y] = f.clip_left;
  }
  scan_edge(f, t, c[0], c[1]);
  scan_edge(f, t, c[0], c[2]);
  scan_edge(f, t, c[1], c[2]);
  for (int y = std::max(c[0].y, f.clip_top); y <= std::min(c[2].y, f.clip_bottom); ++y) {
    int32_t xl = t.left_x[y], xr = t.right_x[y];
    if (xl >= xr) continue;
    const int32_t w = xr - xl;
    const int32_t du = static_cast<int16_t>(t.right_u[y] - t.left_u[y]) * 65536 / w;
    const int32_t dv = static_cast<int16_t>(t.right_v[y] - t.left_v[y]) * 65536 / w;
    int32_t u = t.left_u[y] * 65536, v = t.left_v[y] * 65536;
    if (xl < f.clip_left) {
      u += du * (f.clip_left - xl);
      v += dv * (f.clip_left - xl);
      xl = f.clip_left;
    }
    if (xr >= f.clip_right) xr = f.clip_right;
    for (int32_t x = xl; x < xr; ++x) {
      const uint32_t texel = (static_cast<uint32_t>(v >> 8) & 0xFF00u) | (static_cast<uint32_t>(u >> 16) & 0xFFu);
      pixel(target[y * 320 + x], f.fill_texture, texel);
      u += du;
      v += dv;
    }
  }
}

}  // namespace tk::reference
