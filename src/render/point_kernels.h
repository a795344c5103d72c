// The per-point loops of the object transform and the projection, one set
// per instruction set; every set gives the same points.  A processor with
// AVX2 but not AVX-512 uses the plain set.
#pragma once

#include <cstdint>

#include "core/vector_path.h"
#include "render/trig.h"
#include "scene/model.h"

namespace tk {

struct PointKernels {
  // dst[k] = t + (r v) >> 10 row by row, for v = src[k]; dst may be src.
  void (*transform)(const Vec3i* src, Vec3i* dst, int count, const Matrix3& r, const int32_t (&t)[3]);
  // x * focal / z + 160 and y * focal / z + 100, z at least 1, each held
  // to +-PROJECT_CLAMP.
  void (*project)(int32_t focal, int count, const Vec3i* view, ScreenPoint* screen);
};

extern const PointKernels SCALAR_POINTS;
extern const PointKernels AVX512_POINTS;

const PointKernels* point_kernels(VectorPath path);
const PointKernels& chosen_point_kernels();

}  // namespace tk
