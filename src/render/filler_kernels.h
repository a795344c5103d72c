// The span fillers, one set per instruction set; every set draws the same
// pixels.  A processor with AVX2 but not AVX-512 draws with the plain set.
#pragma once

#include <cstdint>

#include "core/vector_path.h"
#include "render/fill_batch.h"
#include "render/fill_state.h"

namespace tk {

struct FillerKernels {
  void (*textured)(FillState& fill, uint8_t* target);
  void (*keyed)(FillState& fill, uint8_t* target);
  void (*faded)(FillState& fill, uint8_t* target, uint8_t threshold);
  void (*blended)(FillState& fill, uint8_t* target, const uint8_t* transparency);
  void (*flat)(FillState& fill, uint8_t* target);
  void (*batch)(FillState& fill, uint8_t* target, const FillBatch& batch, const FillTables& tables);
  // A 16x16 sprite from the sheet, blended into the target from `offset`
  // (above 0) on, its rows 320 bytes apart: see blend_sprite.
  void (*sprite)(uint8_t* target, const uint8_t* transparency, const uint8_t* sheet, int32_t offset, int32_t first);
};

// A batch drawn a triangle at a time through the set's own fillers.
void fill_one_by_one(const FillerKernels& kernels, FillState& fill, uint8_t* target, const FillBatch& batch,
                     const FillTables& tables);

extern const FillerKernels SCALAR_FILLERS;
extern const FillerKernels AVX512_FILLERS;

// The fillers of a path, null when this processor cannot run it.
const FillerKernels* filler_kernels(VectorPath path);
// The fillers of the chosen path.
const FillerKernels& chosen_fillers();

}  // namespace tk
