/*
 * Sends each drawing call to the chosen filler set; only plot_dot draws by itself.
 */
#include "render/fillers.h"

#include "core/frame.h"
#include "render/filler_kernels.h"

namespace tk {

void fill_textured(FillState& fill, uint8_t* target) { chosen_fillers().textured(fill, target); }

void fill_textured_keyed(FillState& fill, uint8_t* target) { chosen_fillers().keyed(fill, target); }

void fill_textured_faded(FillState& fill, uint8_t* target, uint8_t threshold) {
  chosen_fillers().faded(fill, target, threshold);
}

void fill_textured_blended(FillState& fill, uint8_t* target, const uint8_t* table) {
  chosen_fillers().blended(fill, target, table);
}

void fill_flat(FillState& fill, uint8_t* target) { chosen_fillers().flat(fill, target); }

void fill_batch(FillState& fill, uint8_t* target, const FillBatch& batch, const FillTables& tables) {
  chosen_fillers().batch(fill, target, batch, tables);
}

void blend_sprite(uint8_t* target, const uint8_t* transparency, const uint8_t* sheet, int32_t offset, int32_t first) {
  chosen_fillers().sprite(target, transparency, sheet, offset, first);
}

void plot_dot(uint8_t* target, int16_t x, int16_t y, uint8_t colour) {
  // The casts turn negative coordinates into large values, so one comparison rejects both sides.
  // The limits 318 and 198 leave room for the dot's second column and row: (318, 198) covers
  // columns 318 and 319 and rows 198 and 199.
  if (static_cast<uint16_t>(y) > 198 || static_cast<uint16_t>(x) > 318) return;
  uint8_t* p = target + y * FRAME_WIDTH + x;
  // The pixel, its right neighbour and the two pixels one frame row below them.
  p[0] = p[1] = p[FRAME_WIDTH] = p[FRAME_WIDTH + 1] = colour;
}

}  // namespace tk
