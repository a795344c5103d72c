// Triangles handed to the fillers many at a time, in drawing order: each
// with its corners, its filler and what that filler reads.  Drawing a
// batch draws the same pixels and leaves the same fill state as drawing
// its triangles one by one; it lets a vector path sort the corners and
// set up the edges of sixteen triangles at once.
#pragma once

#include <cstdint>

#include "render/fill_state.h"

namespace tk {

enum class FillKind : uint8_t { Textured, Keyed, Faded, Blended, Flat };

struct FillBatch {
  static constexpr int CAPACITY = 64;
  // Corner k of triangle i is (x[k][i], y[k][i]) with texel (u[k][i], v[k][i]).
  alignas(64) int16_t x[3][CAPACITY], y[3][CAPACITY], u[3][CAPACITY], v[3][CAPACITY];
  const uint8_t* page[CAPACITY];  // textured kinds
  uint8_t colour[CAPACITY];       // flat
  FillKind kind[CAPACITY];
  int count = 0;

  bool full() const { return count == CAPACITY; }
  // Appends a triangle; the caller keeps the batch from overflowing.
  void add(FillKind k, const FillVertex (&corners)[3], const uint8_t* texture, uint8_t flat_colour) {
    for (int c = 0; c < 3; ++c) {
      x[c][count] = corners[c].x;
      y[c][count] = corners[c].y;
      u[c][count] = corners[c].u;
      v[c][count] = corners[c].v;
    }
    page[count] = texture;
    colour[count] = flat_colour;
    kind[count] = k;
    ++count;
  }
  FillVertex corner(int i, int c) const { return {x[c][i], y[c][i], u[c][i], v[c][i]}; }
};

// What the batch's fillers read besides the pages.
struct FillTables {
  uint8_t fade_threshold = 0;
  const uint8_t* transparency = nullptr;
};

}  // namespace tk
