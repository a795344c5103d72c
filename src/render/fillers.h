// The span fillers: one triangle from the fill state's corners into the
// target frame, by per-row edge tables and 16.16 texture stepping, inside
// the clip window.
#pragma once

#include <cstdint>

#include "render/fill_batch.h"
#include "render/fill_state.h"

namespace tk {

void fill_textured(FillState& fill, uint8_t* target);
void fill_textured_keyed(FillState& fill, uint8_t* target);
// Draws a texel where the same texel of the next page, the fade mask, is
// at most the threshold.
void fill_textured_faded(FillState& fill, uint8_t* target, uint8_t threshold);
// Each pixel becomes the transparency table's entry for (pixel, texel).
void fill_textured_blended(FillState& fill, uint8_t* target, const uint8_t* transparency);
void fill_flat(FillState& fill, uint8_t* target);
// The batch's triangles in order, each through its own filler.
void fill_batch(FillState& fill, uint8_t* target, const FillBatch& batch, const FillTables& tables);
// A 16x16 sprite blended into the target: pixel (r, c) at offset + 320r + c
// becomes the transparency table's entry for (pixel, sheet texel), the
// texel at (first + 256r + c) & 0xFFFF of the 65,536-byte sheet.  Nothing
// is clipped: a sprite past the right edge goes on in the next row, and it
// ends at the frame's end.  offset is above 0.
void blend_sprite(uint8_t* target, const uint8_t* transparency, const uint8_t* sheet, int32_t offset, int32_t first);
// A 2x2 dot at (x, y); ignores the clip window.
void plot_dot(uint8_t* target, int16_t x, int16_t y, uint8_t colour);

}  // namespace tk
