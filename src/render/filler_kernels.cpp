#include "render/filler_kernels.h"

namespace tk {

const FillerKernels* filler_kernels(VectorPath path) {
  if (!can_run(path)) return nullptr;
#if TK_X86_VECTORS
  if (path == VectorPath::Avx512) return &AVX512_FILLERS;
#endif
  return &SCALAR_FILLERS;
}

const FillerKernels& chosen_fillers() {
  static const FillerKernels& chosen = *filler_kernels(chosen_path());
  return chosen;
}

}  // namespace tk
