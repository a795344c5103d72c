#include "render/fillers.h"

#include <algorithm>
#include <utility>

#include "core/frame.h"
#include "render/texture.h"

namespace tk {
namespace {

constexpr int ROW = FRAME_WIDTH;

// Walks one edge from corner s down to corner e, widening each row's left
// and right ends.  Fractions of u and v are dropped at every row.
template <bool Textured>
void scan_edge(FillState& f, const FillVertex& s, const FillVertex& e) {
  const int32_t dy = e.y - s.y;
  const int32_t ex = static_cast<int16_t>(e.x - s.x) * 65536;
  const int32_t eu = static_cast<int16_t>(e.u - s.u) * 65536;
  const int32_t ev = static_cast<int16_t>(e.v - s.v) * 65536;
  const int32_t dx = dy == 0 ? ex : ex / dy;
  const int32_t du = dy == 0 ? eu : eu / dy;
  const int32_t dv = dy == 0 ? ev : ev / dy;
  int32_t x = s.x * 65536, u = s.u * 65536, v = s.v * 65536;
  for (int32_t y = s.y; y <= e.y; ++y) {
    if (y > f.clip_top && y <= f.clip_bottom) {
      const int16_t X = static_cast<int16_t>(x >> 16);
      if (X < f.left_x[y]) {
        f.left_x[y] = X;
        if (Textured) {
          f.left_u[y] = static_cast<int16_t>(u >> 16);
          f.left_v[y] = static_cast<int16_t>(v >> 16);
        }
      }
      if (X >= f.right_x[y]) {
        f.right_x[y] = X;
        if (Textured) {
          f.right_u[y] = static_cast<int16_t>(u >> 16);
          f.right_v[y] = static_cast<int16_t>(v >> 16);
        }
      }
    }
    x += dx;
    if (Textured) {
      u += du;
      v += dv;
    }
  }
}

// Sorts the corners, rejects what lies outside the clip window, resets the
// rows (every row, or only the previous triangle's) and walks the three
// edges.  False: draw nothing.
template <bool Textured, bool ResetAll>
bool prepare(FillState& f) {
  FillVertex* c = f.fill_vertices;
  const int16_t max_x = std::max({c[0].x, c[1].x, c[2].x});
  const int16_t min_x = std::min({c[0].x, c[1].x, c[2].x});
  if (max_x <= f.clip_left || min_x > f.clip_right) return false;
  if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  if (c[1].y > c[2].y) {
    std::swap(c[1], c[2]);
    if (c[0].y > c[1].y) std::swap(c[0], c[1]);
  }
  if (c[0].y > f.clip_bottom || c[2].y <= f.clip_top) return false;
  const int first = ResetAll ? 0 : std::max<int>(f.span_first_row, 0);
  const int last = ResetAll ? EDGE_ROWS - 1 : std::min<int>(f.span_last_row, EDGE_ROWS - 1);
  for (int y = first; y <= last; ++y) {
    f.left_x[y] = f.clip_right;
    f.right_x[y] = f.clip_left;
  }
  scan_edge<Textured>(f, c[0], c[1]);
  scan_edge<Textured>(f, c[0], c[2]);
  scan_edge<Textured>(f, c[1], c[2]);
  f.span_first_row = std::max(c[0].y, f.clip_top);
  f.span_last_row = std::min(c[2].y, f.clip_bottom);
  return true;
}

// Fills the prepared rows; Pixel decides what a texel does to a pixel.
template <class Pixel>
void fill_textured_rows(FillState& f, uint8_t* target, Pixel pixel) {
  const uint8_t* page = f.fill_texture;
  for (int y = f.span_first_row; y <= f.span_last_row; ++y) {
    int32_t xl = f.left_x[y], xr = f.right_x[y];
    if (xl >= xr) continue;
    const int32_t w = xr - xl;
    const int32_t du = static_cast<int16_t>(f.right_u[y] - f.left_u[y]) * 65536 / w;
    const int32_t dv = static_cast<int16_t>(f.right_v[y] - f.left_v[y]) * 65536 / w;
    int32_t u = f.left_u[y] * 65536, v = f.left_v[y] * 65536;
    if (xl < f.clip_left) {
      u += du * (f.clip_left - xl);
      v += dv * (f.clip_left - xl);
      xl = f.left_x[y] = f.clip_left;
    }
    if (xr >= f.clip_right) xr = f.right_x[y] = f.clip_right;
    if (xr <= xl) continue;
    uint8_t* out = target + y * ROW;
    for (int32_t x = xl; x < xr; ++x) {
      // The page index is the two bytes (v, u): both wrap at 256 texels.
      const uint32_t texel = (static_cast<uint32_t>(v >> 8) & 0xFF00u) | (static_cast<uint32_t>(u >> 16) & 0xFFu);
      pixel(out[x], page, texel);
      u += du;
      v += dv;
    }
  }
}

// Only the plain textured filler, the one drawn most, limits its reset to
// the previous triangle's rows; under one clip window both give the same ends.
template <bool ResetAll, class Pixel>
void fill_with(FillState& fill, uint8_t* target, Pixel pixel) {
  if (prepare<true, ResetAll>(fill)) fill_textured_rows(fill, target, pixel);
}

}  // namespace

void fill_textured(FillState& fill, uint8_t* target) {
  fill_with<false>(fill, target, [](uint8_t& dst, const uint8_t* page, uint32_t t) { dst = page[t]; });
}

void fill_textured_keyed(FillState& fill, uint8_t* target) {
  fill_with<true>(fill, target, [](uint8_t& dst, const uint8_t* page, uint32_t t) {
    if (const uint8_t texel = page[t]) dst = texel;
  });
}

void fill_textured_faded(FillState& fill, uint8_t* target, uint8_t threshold) {
  fill_with<true>(fill, target, [threshold](uint8_t& dst, const uint8_t* page, uint32_t t) {
    // The fade mask is the same texel of the next page.
    if (page[t + PAGE_BYTES] <= threshold) dst = page[t];
  });
}

void fill_textured_blended(FillState& fill, uint8_t* target, const uint8_t* table) {
  fill_with<true>(fill, target,
                  [table](uint8_t& dst, const uint8_t* page, uint32_t t) { dst = table[dst * 256 + page[t]]; });
}

void fill_flat(FillState& f, uint8_t* target) {
  if (!prepare<false, true>(f)) return;
  for (int y = f.span_first_row; y <= f.span_last_row; ++y) {
    int32_t xl = f.left_x[y], xr = f.right_x[y];
    if (xl >= xr) continue;
    if (xl < f.clip_left) xl = f.left_x[y] = f.clip_left;
    if (xr >= f.clip_right) xr = f.right_x[y] = f.clip_right;
    if (xr <= xl) continue;
    std::fill(target + y * ROW + xl, target + y * ROW + xr, f.fill_color);
  }
}

void plot_dot(uint8_t* target, int16_t x, int16_t y, uint8_t colour) {
  if (static_cast<uint16_t>(y) > 198 || static_cast<uint16_t>(x) > 318) return;
  uint8_t* p = target + y * ROW + x;
  p[0] = p[1] = p[ROW] = p[ROW + 1] = colour;
}

}  // namespace tk
