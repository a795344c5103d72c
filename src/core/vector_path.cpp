/*
 * Names each vector path, tells whether this processor can run it, and picks once the path the
 * engine uses. The environment variable can only lower that choice.
 */
#include "core/vector_path.h"

#include <cstdlib>
#include <cstring>

namespace tk {

const char* path_name(VectorPath path) {
  switch (path) {
    case VectorPath::Avx2:
      return "avx2";
    case VectorPath::Avx512:
      return "avx512";
    case VectorPath::Scalar:
      break;
  }
  return "scalar";
}

bool can_run(VectorPath path) {
#if !TK_X86_VECTORS
  return path == VectorPath::Scalar;
#else
  // GCC's checks include the operating system's saving of the wide registers.
  switch (path) {
    case VectorPath::Scalar:
      return true;
    case VectorPath::Avx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    case VectorPath::Avx512:
      // The AVX-512 kernels are also compiled for AVX2 and BMI2, so those must be present as well.
      return can_run(VectorPath::Avx2) && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
  }
  return false;
#endif
}

VectorPath chosen_path() {
  // Set on the first call only. The last runnable path in enum order wins, then THEKROVA_VECTOR
  // may only lower it: on an AVX-512 machine "avx2" gives Avx2, and an unknown name changes
  // nothing.
  static const VectorPath chosen = [] {
    VectorPath best = VectorPath::Scalar;
    for (VectorPath p : ALL_VECTOR_PATHS)
      if (can_run(p)) best = p;
    if (const char* limit = std::getenv("THEKROVA_VECTOR"))
      for (VectorPath p : ALL_VECTOR_PATHS)
        if (std::strcmp(limit, path_name(p)) == 0 && p < best) best = p;
    return best;
  }();
  return chosen;
}

}  // namespace tk
