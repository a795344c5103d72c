// The per-point and per-face loops of the geometry: the object transform,
// the projection, the front-face test and the listing of faces to draw,
// one set per instruction set; every set gives the same results.  A
// processor with AVX2 but not AVX-512 uses the plain set.
#pragma once

#include <cstdint>

#include "core/vector_path.h"
#include "render/draw_list.h"
#include "render/trig.h"
#include "scene/model.h"

namespace tk {

struct GeometryKernels {
  // dst[k] = t + (r v) >> 10 row by row, for v = src[k]; dst may be src.
  void (*transform)(const Vec3i* src, Vec3i* dst, int count, const Matrix3& r, const int32_t (&t)[3]);
  // x * focal / z + 160 and y * focal / z + 100, z at least 1, each held
  // to +-PROJECT_CLAMP.
  void (*project)(int32_t focal, int count, const Vec3i* view, ScreenPoint* screen);
  // The three steps of placing points in one sweep: src[k] + offset,
  // transformed into view[k], then projected into screen[k].
  void (*place)(const Vec3i* src, int count, const int32_t (&offset)[3], const Matrix3& r, const int32_t (&t)[3],
                int32_t focal, Vec3i* view, ScreenPoint* screen);
  // 1 for each face turning its front to the screen, else 0.
  void (*mark_front)(const Face* faces, const ScreenPoint* screen, uint8_t* visible, int count);
  // Appends to the list, from entry `count` while it has room, the front
  // faces of object j lying wholly before the eye, keyed by depth; gives
  // the new count.
  int (*list_faces)(const SceneObject& object, int16_t j, DrawEntry* list, int count);
};

extern const GeometryKernels SCALAR_GEOMETRY;
extern const GeometryKernels AVX512_GEOMETRY;

const GeometryKernels* geometry_kernels(VectorPath path);
const GeometryKernels& chosen_geometry();

// The plain listing from face `first` on, for the vector sets' last faces.
int list_faces_from(const SceneObject& object, int16_t j, DrawEntry* list, int count, int first);

}  // namespace tk
