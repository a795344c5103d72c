// The instruction sets the hot loops are written for.  Every path gives
// the same bytes; the fastest one the processor runs is chosen once, and
// the environment variable THEKROVA_VECTOR (scalar, avx2 or avx512) can
// hold the choice down to a slower one, to compare them.
#pragma once

#include <type_traits>

// Functions written for a path carry its instruction sets; they may run
// only where can_run(path) holds.  The paths are x86's: elsewhere
// (WebAssembly) only the plain one is built and run.
#if defined(__x86_64__) || defined(__i386__)
#define TK_X86_VECTORS 1
#define TK_AVX2 __attribute__((target("avx2,bmi2")))
#define TK_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx2,bmi2")))
// A vector path's set of kernels where it is built, null elsewhere.
#define TK_X86_SET(set) (&(set))
#else
#define TK_X86_VECTORS 0
#define TK_AVX2
#define TK_AVX512
#define TK_X86_SET(set) nullptr
#endif

namespace tk {

enum class VectorPath { Scalar, Avx2, Avx512 };

constexpr VectorPath ALL_VECTOR_PATHS[] = {VectorPath::Scalar, VectorPath::Avx2, VectorPath::Avx512};

const char* path_name(VectorPath path);
// Whether this processor (and its operating system) runs the path.
bool can_run(VectorPath path);
// The path the engine uses.
VectorPath chosen_path();

// The set of kernels of a path, null when this processor cannot run it; a
// path without a set of its own (null here) runs the plain set.
template <class Set>
const Set* kernel_set(VectorPath path, const Set& scalar, std::type_identity_t<const Set*> avx2,
                      std::type_identity_t<const Set*> avx512) {
  if (!can_run(path)) return nullptr;
  const Set* own = path == VectorPath::Avx512 ? avx512 : path == VectorPath::Avx2 ? avx2 : nullptr;
  return own ? own : &scalar;
}

}  // namespace tk
