/*
 * Chooses the filler set for a vector path and draws a batch through a set's single-triangle
 * fillers.
 */
#include "render/filler_kernels.h"

namespace tk {

const FillerKernels* filler_kernels(VectorPath path) {
  return kernel_set(path, SCALAR_FILLERS, nullptr, TK_X86_SET(AVX512_FILLERS));
}

void fill_one_by_one(const FillerKernels& kernels, FillState& fill, uint8_t* target, const FillBatch& batch,
                     const FillTables& tables) {
  for (int i = 0; i < batch.count; ++i) {
    // Each filler reads its triangle from the shared fill state, so the corners are copied there
    // first.
    for (int c = 0; c < 3; ++c) fill.fill_vertices[c] = batch.corner(i, c);
    // Flat triangles set only the colour, so afterwards fill_texture holds the page of the last
    // non-flat triangle and fill_color holds the colour of the last flat one.
    if (batch.kind[i] == FillKind::Flat) {
      fill.fill_color = batch.colour[i];
      kernels.flat(fill, target);
      continue;
    }
    fill.fill_texture = batch.page[i];
    switch (batch.kind[i]) {
      case FillKind::Textured: kernels.textured(fill, target); break;
      case FillKind::Keyed: kernels.keyed(fill, target); break;
      case FillKind::Faded: kernels.faded(fill, target, tables.fade_threshold); break;
      case FillKind::Blended: kernels.blended(fill, target, tables.transparency); break;
      case FillKind::Flat: break;
    }
  }
}

const FillerKernels& chosen_fillers() {
  // The static is set on the first call, so a path chosen after that is not seen.
  static const FillerKernels& chosen = *filler_kernels(chosen_path());
  return chosen;
}

}  // namespace tk
