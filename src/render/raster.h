// The fillers' triangle walk, shared by every instruction-set version: the
// corners sorted by row, the three edges stepped down the rows inside the
// clip window in 16.16 fixed point, and each row's two ends found as the
// engine finds them.  What a row's span draws is the version's own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "render/fill_state.h"
#include "render/fixed_divide.h"

namespace tk::raster {

// One edge walked down from corner s towards corner e, a row at a time;
// the fractions of u and v are dropped at every row.
struct Edge {
  int32_t x, u, v;
  int32_t dx, du, dv;
};

// `rows` steps at once, wrapping as the single steps would.
inline int32_t stepped(int32_t start, int32_t per_row, int32_t rows) {
  return static_cast<int32_t>(static_cast<uint32_t>(start) +
                              static_cast<uint32_t>(per_row) * static_cast<uint32_t>(rows));
}

template <bool Textured>
inline void advance(Edge& g, int32_t rows) {
  g.x = stepped(g.x, g.dx, rows);
  if (Textured) {
    g.u = stepped(g.u, g.du, rows);
    g.v = stepped(g.v, g.dv, rows);
  }
}

// The edge's accumulators at the given row, at or below s.y.
template <bool Textured>
inline Edge edge_at(const FillVertex& s, const FillVertex& e, int32_t row) {
  const int32_t dy = e.y - s.y;
  auto step = [dy](int32_t from, int32_t to) {
    const int32_t d = static_cast<int16_t>(to - from);
    return dy == 0 ? d * 65536 : fixed_divide(d, dy);
  };
  Edge g{s.x * 65536, s.u * 65536, s.v * 65536, step(s.x, e.x), 0, 0};
  if (Textured) {
    g.du = step(s.u, e.u);
    g.dv = step(s.v, e.v);
  }
  advance<Textured>(g, row - s.y);
  return g;
}

// A row's two ends.  They start as the clip window's opposite sides; each
// edge crossing the row, in the order the edges are walked, takes the left
// end where strictly left of it and the right end where at or right of it.
struct Ends {
  int32_t left, right;
  int16_t left_u = 0, left_v = 0, right_u = 0, right_v = 0;
};

template <bool Textured>
inline void cross(Ends& ends, const Edge& g) {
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

// The ends of a row between two edges known to keep to their sides.
template <bool Textured>
inline Ends sided_ends(const Edge& left, const Edge& right) {
  Ends ends{left.x >> 16, right.x >> 16};
  if (Textured) {
    ends.left_u = static_cast<int16_t>(left.u >> 16);
    ends.left_v = static_cast<int16_t>(left.v >> 16);
    ends.right_u = static_cast<int16_t>(right.u >> 16);
    ends.right_v = static_cast<int16_t>(right.v >> 16);
  }
  return ends;
}

// One row's span of texels after the window's cut: n pixels from column
// `from`, the texture coordinates at its first pixel and their steps,
// which are taken across the whole row before the cut.  n <= 0: nothing.
struct Span {
  int32_t from, n;
  int32_t u, v, du, dv;
};

inline Span textured_span(const Ends& ends, int32_t clip_left, int32_t clip_right) {
  const int32_t xl = ends.left, xr = ends.right;
  const int32_t from = std::max(xl, clip_left), to = std::min(xr, clip_right);
  if (to <= from) return {from, 0, 0, 0, 0, 0};
  const int32_t w = xr - xl;
  const int32_t du = fixed_divide(static_cast<int16_t>(ends.right_u - ends.left_u), w);
  const int32_t dv = fixed_divide(static_cast<int16_t>(ends.right_v - ends.left_v), w);
  return {from, to - from, ends.left_u * 65536 + du * (from - xl), ends.left_v * 65536 + dv * (from - xl), du, dv};
}

// Corners this near the origin keep every edge's x accumulator from
// wrapping: each stays between its corners' x, and differences of x fit
// 16 bits.  The edges then move in straight lines, so the order of two of
// them over a run of rows follows from its first and last rows.
constexpr int16_t STEADY_X = 16383;

// Rejects a triangle outside the clip window and sorts its corners by
// row; false when no row is to be drawn.  The rows from `first` to `last`
// lie inside the window: the window's top row itself is never drawn.
[[gnu::always_inline]] inline bool prepare(FillState& f, int32_t& first, int32_t& last) {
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
  f.span_first_row = std::max(c[0].y, f.clip_top);
  f.span_last_row = std::min(c[2].y, f.clip_bottom);
  first = std::max<int32_t>(c[0].y, f.clip_top + 1);
  last = f.span_last_row;
  return first <= last;
}

// Sorts the corners and rejects what lies outside the clip window; then
// walks the three edges down the rows inside the window, from corner 0 to
// 1, 0 to 2 and 1 to 2.  Rows above the window are stepped over at once.
// Rows gives the rows their pixels:
//   rows.row(y, ends)                   one row's ends, however found;
//   rows.sided(left, right, y, end)     rows y to end between two edges
//                                       that keep to their sides (the left
//                                       never right of the right): their
//                                       ends are sided_ends of the edges
//                                       stepped down to each row.
// Crossing two such edges gives the same ends on every row that has
// pixels; on the others, where the edges meet or the window cuts the span
// away, nothing is drawn either way.
template <bool Textured, class Rows>
[[gnu::always_inline]] inline void walk_triangle(FillState& f, Rows& rows) {
  int32_t first, last;
  if (!prepare(f, first, last)) return;
  const FillVertex* c = f.fill_vertices;
  const int16_t max_x = std::max({c[0].x, c[1].x, c[2].x});
  const int16_t min_x = std::min({c[0].x, c[1].x, c[2].x});
  const int32_t middle = c[1].y;
  const Ends reset{f.clip_right, f.clip_left};
  const bool steady = max_x <= STEADY_X && min_x >= -STEADY_X;
  auto crossed = [&](Edge first_edge, Edge second_edge, int32_t y, int32_t end) {
    for (; y <= end; ++y) {
      Ends ends = reset;
      cross<Textured>(ends, first_edge);
      cross<Textured>(ends, second_edge);
      rows.row(y, ends);
      advance<Textured>(first_edge, 1);
      advance<Textured>(second_edge, 1);
    }
  };
  // Below the middle corner: edges 0-2 and 1-2 from row y on.
  auto lower = [&](const Edge& b, const Edge& e, int32_t y) {
    if (y > last) return;
    if (steady) {
      // The edges' distance changes linearly: the same sign at both ends
      // of the run is the same sign throughout.
      const int64_t top = int64_t{b.x} - e.x;
      const int64_t bottom = top + int64_t{last - y} * (int64_t{b.dx} - e.dx);
      if (top <= 0 && bottom <= 0) return rows.sided(b, e, y, last);
      if (top >= 0 && bottom >= 0) return rows.sided(e, b, y, last);
    }
    crossed(b, e, y, last);
  };
  Edge b = edge_at<Textured>(c[0], c[2], first);
  if (first > middle) return lower(b, edge_at<Textured>(c[1], c[2], first), first);
  Edge a = edge_at<Textured>(c[0], c[1], first);
  const int32_t upper_end = std::min(middle - 1, last);
  if (upper_end >= first) {
    if (!steady) {
      crossed(a, b, first, upper_end);
    } else if (a.dx <= b.dx) {
      // Both leave corner 0 together: the one turning less to the right
      // stays left.
      rows.sided(a, b, first, upper_end);
    } else {
      rows.sided(b, a, first, upper_end);
    }
    advance<Textured>(a, upper_end - first + 1);
    advance<Textured>(b, upper_end - first + 1);
  }
  const int32_t y = upper_end + 1;
  if (y > last) return;
  // The middle corner's row: all three edges meet it.
  Edge e = edge_at<Textured>(c[1], c[2], y);
  Ends ends = reset;
  cross<Textured>(ends, a);
  cross<Textured>(ends, b);
  cross<Textured>(ends, e);
  rows.row(y, ends);
  advance<Textured>(b, 1);
  advance<Textured>(e, 1);
  lower(b, e, y + 1);
}

}  // namespace tk::raster
