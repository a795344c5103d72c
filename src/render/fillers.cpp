#include "render/fillers.h"

#include <algorithm>
#include <utility>

#include "core/frame.h"
#include "render/fixed_divide.h"
#include "render/texture.h"

namespace tk {
namespace {

constexpr int ROW = FRAME_WIDTH;

// One edge walked down from corner s towards corner e, a row at a time, in
// 16.16 fixed point; the fractions of u and v are dropped at every row.
struct Edge {
  int32_t x, u, v;
  int32_t dx, du, dv;
};

// The edge's accumulators at the given row (at or below s.y): what `row -
// s.y` steps from the corner give, wrapping as the steps themselves would.
template <bool Textured>
Edge edge_at(const FillVertex& s, const FillVertex& e, int32_t row) {
  const int32_t dy = e.y - s.y;
  auto step = [dy](int32_t from, int32_t to) {
    const int32_t d = static_cast<int16_t>(to - from);
    return dy == 0 ? d * 65536 : fixed_divide(d, dy);
  };
  auto at = [&](int32_t start, int32_t per_row) {
    return static_cast<int32_t>(static_cast<uint32_t>(start * 65536) +
                                static_cast<uint32_t>(per_row) * static_cast<uint32_t>(row - s.y));
  };
  Edge g{};
  g.dx = step(s.x, e.x);
  g.x = at(s.x, g.dx);
  if (Textured) {
    g.du = step(s.u, e.u);
    g.dv = step(s.v, e.v);
    g.u = at(s.u, g.du);
    g.v = at(s.v, g.dv);
  }
  return g;
}

template <bool Textured>
void next_row(Edge& g) {
  g.x += g.dx;
  if (Textured) {
    g.u += g.du;
    g.v += g.dv;
  }
}

// A row's two ends.  They start as the clip window's opposite sides; each
// edge crossing the row, in the order the edges are walked, takes the left
// end where strictly left of it and the right end where at or right of it.
struct Ends {
  int32_t left, right;
  int16_t left_u = 0, left_v = 0, right_u = 0, right_v = 0;
};

template <bool Textured>
void cross(Ends& ends, const Edge& g) {
  const int16_t x = static_cast<int16_t>(g.x >> 16);
  const int16_t u = static_cast<int16_t>(g.u >> 16), v = static_cast<int16_t>(g.v >> 16);
  if (x < ends.left) {
    ends.left = x;
    if (Textured) ends.left_u = u, ends.left_v = v;
  }
  if (x >= ends.right) {
    ends.right = x;
    if (Textured) ends.right_u = u, ends.right_v = v;
  }
}

// Sorts the corners and rejects what lies outside the clip window (false:
// draw nothing); then walks the three edges down the rows inside the
// window, from corner 0 to 1, 0 to 2 and 1 to 2, and hands each row's ends
// to the row function.  Rows above the window are stepped over at once.
template <bool Textured, class RowFn>
void rasterise(FillState& f, RowFn row_fn) {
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
  f.span_first_row = std::max(c[0].y, f.clip_top);
  f.span_last_row = std::min(c[2].y, f.clip_bottom);
  // The clip window's top row itself is never drawn.
  const int32_t first = std::max<int32_t>(c[0].y, f.clip_top + 1);
  const int32_t last = f.span_last_row;
  if (first > last) return;
  const int32_t middle = c[1].y;
  const Ends reset{f.clip_right, f.clip_left};
  Edge b = edge_at<Textured>(c[0], c[2], first);
  int32_t y = first;
  if (first <= middle) {
    Edge a = edge_at<Textured>(c[0], c[1], first);
    for (const int32_t upper_end = std::min(middle - 1, last); y <= upper_end; ++y) {
      Ends ends = reset;
      cross<Textured>(ends, a);
      cross<Textured>(ends, b);
      row_fn(y, ends);
      next_row<Textured>(a);
      next_row<Textured>(b);
    }
    if (y > last) return;
    // The middle corner's row: all three edges meet it.
    Edge e = edge_at<Textured>(c[1], c[2], y);
    Ends ends = reset;
    cross<Textured>(ends, a);
    cross<Textured>(ends, b);
    cross<Textured>(ends, e);
    row_fn(y, ends);
    next_row<Textured>(b);
    next_row<Textured>(e);
    for (++y; y <= last; ++y) {
      Ends lower = reset;
      cross<Textured>(lower, b);
      cross<Textured>(lower, e);
      row_fn(y, lower);
      next_row<Textured>(b);
      next_row<Textured>(e);
    }
    return;
  }
  Edge e = edge_at<Textured>(c[1], c[2], first);
  for (; y <= last; ++y) {
    Ends ends = reset;
    cross<Textured>(ends, b);
    cross<Textured>(ends, e);
    row_fn(y, ends);
    next_row<Textured>(b);
    next_row<Textured>(e);
  }
}

// Fills each row's span inside the window; Span draws the texels of one.
template <class Span>
void fill_textured_rows(FillState& f, uint8_t* target, Span span) {
  const int32_t clip_left = f.clip_left, clip_right = f.clip_right;
  rasterise<true>(f, [&](int32_t y, const Ends& ends) {
    const int32_t xl = ends.left, xr = ends.right;
    const int32_t from = std::max(xl, clip_left), to = std::min(xr, clip_right);
    if (to <= from) return;
    // Steps across the whole row, before the window cuts it.
    const int32_t w = xr - xl;
    const int32_t du = fixed_divide(static_cast<int16_t>(ends.right_u - ends.left_u), w);
    const int32_t dv = fixed_divide(static_cast<int16_t>(ends.right_v - ends.left_v), w);
    const int32_t u = ends.left_u * 65536 + du * (from - xl);
    const int32_t v = ends.left_v * 65536 + dv * (from - xl);
    span(target + y * ROW + from, to - from, u, v, du, dv);
  });
}

// The texels of one span, n >= 1 pixels from out; Pixel decides what a
// texel does to a pixel.
template <class Pixel>
struct ScalarSpan {
  const uint8_t* page;
  Pixel pixel;
  void operator()(uint8_t* out, int32_t n, int32_t u, int32_t v, int32_t du, int32_t dv) const {
    for (int32_t i = 0; i < n; ++i) {
      // The page index is the two bytes (v, u): both wrap at 256 texels.
      const uint32_t texel = (static_cast<uint32_t>(v >> 8) & 0xFF00u) | (static_cast<uint32_t>(u >> 16) & 0xFFu);
      pixel(out[i], page, texel);
      u += du;
      v += dv;
    }
  }
};

template <class Pixel>
void fill_with(FillState& fill, uint8_t* target, Pixel pixel) {
  fill_textured_rows(fill, target, ScalarSpan<Pixel>{fill.fill_texture, pixel});
}

}  // namespace

void fill_textured(FillState& fill, uint8_t* target) {
  fill_with(fill, target, [](uint8_t& dst, const uint8_t* page, uint32_t t) { dst = page[t]; });
}

void fill_textured_keyed(FillState& fill, uint8_t* target) {
  fill_with(fill, target, [](uint8_t& dst, const uint8_t* page, uint32_t t) {
    if (const uint8_t texel = page[t]) dst = texel;
  });
}

void fill_textured_faded(FillState& fill, uint8_t* target, uint8_t threshold) {
  fill_with(fill, target, [threshold](uint8_t& dst, const uint8_t* page, uint32_t t) {
    // The fade mask is the same texel of the next page.
    if (page[t + PAGE_BYTES] <= threshold) dst = page[t];
  });
}

void fill_textured_blended(FillState& fill, uint8_t* target, const uint8_t* table) {
  fill_with(fill, target,
            [table](uint8_t& dst, const uint8_t* page, uint32_t t) { dst = table[dst * 256 + page[t]]; });
}

void fill_flat(FillState& f, uint8_t* target) {
  const int32_t clip_left = f.clip_left, clip_right = f.clip_right;
  const uint8_t colour = f.fill_color;
  rasterise<false>(f, [&](int32_t y, const Ends& ends) {
    const int32_t xl = std::max(ends.left, clip_left), xr = std::min(ends.right, clip_right);
    if (xr > xl) std::fill(target + y * ROW + xl, target + y * ROW + xr, colour);
  });
}

void plot_dot(uint8_t* target, int16_t x, int16_t y, uint8_t colour) {
  if (static_cast<uint16_t>(y) > 198 || static_cast<uint16_t>(x) > 318) return;
  uint8_t* p = target + y * ROW + x;
  p[0] = p[1] = p[ROW] = p[ROW + 1] = colour;
}

}  // namespace tk
