#include "display/pass_kernels.h"

namespace tk {

const PassKernels* pass_kernels(VectorPath path) {
  if (!can_run(path)) return nullptr;
#if TK_X86_VECTORS
  switch (path) {
    case VectorPath::Avx2:
      return &AVX2_PASSES;
    case VectorPath::Avx512:
      return &AVX512_PASSES;
    case VectorPath::Scalar:
      break;
  }
#endif
  return &SCALAR_PASSES;
}

const PassKernels& chosen_pass_kernels() {
  static const PassKernels& chosen = *pass_kernels(chosen_path());
  return chosen;
}

}  // namespace tk
