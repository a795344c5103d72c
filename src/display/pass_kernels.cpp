/*
 * Maps a vector path to its pass kernel set, or null when the processor can't run it, and keeps
 * the chosen path's set from its first lookup on.
 */
#include "display/pass_kernels.h"

namespace tk {

const PassKernels* pass_kernels(VectorPath path) {
  return kernel_set(path, SCALAR_PASSES, TK_X86_SET(AVX2_PASSES), TK_X86_SET(AVX512_PASSES));
}

const PassKernels& chosen_pass_kernels() {
  // A function-local static, so the chosen path is looked up once, on the first call.
  static const PassKernels& chosen = *pass_kernels(chosen_path());
  return chosen;
}

}  // namespace tk
