// The fillers in plain C++, a pixel at a time.
#include <algorithm>

#include "core/frame.h"
#include "render/filler_kernels.h"
#include "render/raster.h"
#include "render/texture.h"

namespace tk {
namespace {

using raster::Edge;
using raster::Ends;

// Pixel decides what a texel does to a pixel.
template <class Pixel>
struct TexturedRows {
  uint8_t* target;
  int32_t clip_left, clip_right;
  const uint8_t* page;
  Pixel pixel;

  // Clips the row's ends to the clip columns, then steps u and v in 16.16 fixed point across the
  // span. The integer byte of v picks the page row and the integer byte of u the column:
  // u=0x00053000, v=0x00020000 give index 0x0205. The steps add as unsigned, so they wrap instead
  // of overflowing.
  void row(int32_t y, const Ends& ends) const {
    const raster::Span s = raster::textured_span(ends, clip_left, clip_right);
    if (s.n <= 0) return;
    // Copies the stores to the frame cannot be taken to change.
    const uint8_t* const texels = page;
    const Pixel draw = pixel;
    uint8_t* const out = target + y * FRAME_WIDTH + s.from;
    uint32_t u = static_cast<uint32_t>(s.u), v = static_cast<uint32_t>(s.v);
    for (int32_t i = 0; i < s.n; ++i) {
      // The page index is the two bytes (v, u): both wrap at 256 texels.
      draw(out[i], texels, ((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu));
      u += static_cast<uint32_t>(s.du);
      v += static_cast<uint32_t>(s.dv);
    }
  }
  // Fills rows y to end inclusive, moving both edges one row down after each row; the edges are
  // copies, so the caller's stay unchanged.
  void sided(Edge left, Edge right, int32_t y, int32_t end) const {
    for (; y <= end; ++y) {
      row(y, raster::sided_ends<true>(left, right));
      raster::advance<true>(left, 1);
      raster::advance<true>(right, 1);
    }
  }
};

template <class Pixel>
void fill_with(FillState& fill, uint8_t* target, Pixel pixel) {
  // Aggregate order must match TexturedRows' fields: target, clip columns, page, pixel.
  TexturedRows<Pixel> rows{target, fill.clip_left, fill.clip_right, fill.fill_texture, pixel};
  raster::walk_triangle<true>(fill, rows);
}

void textured(FillState& fill, uint8_t* target) {
  fill_with(fill, target, [](uint8_t& dst, const uint8_t* page, uint32_t t) { dst = page[t]; });
}

void keyed(FillState& fill, uint8_t* target) {
  fill_with(fill, target, [](uint8_t& dst, const uint8_t* page, uint32_t t) {
    // A zero texel leaves the pixel as it was.
    if (const uint8_t texel = page[t]) dst = texel;
  });
}

void faded(FillState& fill, uint8_t* target, uint8_t threshold) {
  fill_with(fill, target, [threshold](uint8_t& dst, const uint8_t* page, uint32_t t) {
    // The fade mask is the same texel of the next page.
    if (page[t + PAGE_BYTES] <= threshold) dst = page[t];
  });
}

void blended(FillState& fill, uint8_t* target, const uint8_t* table) {
  // The table is 256 by 256: the frame pixel picks the row and the texel picks the column.
  fill_with(fill, target, [table](uint8_t& dst, const uint8_t* page, uint32_t t) { dst = table[dst * 256 + page[t]]; });
}

struct FlatRows {
  uint8_t* target;
  int32_t clip_left, clip_right;
  uint8_t colour;

  void row(int32_t y, const Ends& ends) const {
    // The row's right end is exclusive, so pixels from to to - 1 are filled; nothing is filled
    // when the clipped right end is at or left of the left end.
    const int32_t from = std::max(ends.left, clip_left), to = std::min(ends.right, clip_right);
    if (to > from) std::fill(target + y * FRAME_WIDTH + from, target + y * FRAME_WIDTH + to, colour);
  }
  void sided(Edge left, Edge right, int32_t y, int32_t end) const {
    for (; y <= end; ++y) {
      row(y, raster::sided_ends<false>(left, right));
      raster::advance<false>(left, 1);
      raster::advance<false>(right, 1);
    }
  }
};

void flat(FillState& fill, uint8_t* target) {
  FlatRows rows{target, fill.clip_left, fill.clip_right, fill.fill_color};
  raster::walk_triangle<false>(fill, rows);
}

void batch(FillState& fill, uint8_t* target, const FillBatch& triangles, const FillTables& tables) {
  fill_one_by_one(SCALAR_FILLERS, fill, target, triangles, tables);
}

// Blends a 16 by 16 block through the table as blended does. The sheet rows are 256 bytes apart,
// and the sheet index wraps at 65536. The first pixel past the frame's end stops the whole block.
void sprite(uint8_t* target, const uint8_t* table, const uint8_t* sheet, int32_t offset, int32_t first) {
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      const int32_t at = offset + r * FRAME_WIDTH + c;
      if (at >= FRAME_BYTES) return;
      const uint8_t above = sheet[(first + r * 256 + c) & 0xFFFF];
      target[at] = table[target[at] * 256 + above];
    }
  }
}

}  // namespace

// Order must follow FillerKernels' members.
const FillerKernels SCALAR_FILLERS{textured, keyed, faded, blended, flat, batch, sprite};

}  // namespace tk
