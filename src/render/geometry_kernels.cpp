/*
 * Holds the plain scalar versions of the geometry loops and picks the kernel set the renderer
 * uses. Points are offset, rotated by a matrix with ten fraction bits and translated, then divided
 * by depth about the screen centre. Faces that wind one way on screen are marked front, and marked
 * faces wholly before the eye go into the draw list keyed by depth.
 */
#include "render/geometry_kernels.h"

#include "render/camera.h"

namespace tk {
namespace {

int16_t low16(int32_t v) { return static_cast<int16_t>(v); }

void transform(const Vec3i* src, Vec3i* dst, int count, const Matrix3& r, const int32_t (&t)[3]) {
  for (int k = 0; k < count; ++k) {
    const Vec3i v = src[k];
    dst[k].x = t[0] + ((r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z) >> 10);
    dst[k].y = t[1] + ((r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z) >> 10);
    dst[k].z = t[2] + ((r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z) >> 10);
  }
}

void project(int32_t focal, int count, const Vec3i* view, ScreenPoint* screen) {
  auto clamp = [](int32_t v) {
    return static_cast<int16_t>(v > PROJECT_CLAMP ? PROJECT_CLAMP : v < -PROJECT_CLAMP ? -PROJECT_CLAMP : v);
  };
  for (int i = 0; i < count; ++i) {
    // A point at or behind the eye is divided as if at depth 1, so the division never meets zero.
    const int32_t z = view[i].z <= 0 ? 1 : view[i].z;
    screen[i].x = clamp(view[i].x * focal / z + 160);
    screen[i].y = clamp(view[i].y * focal / z + 100);
  }
}

void place(const Vec3i* src, int count, const int32_t (&offset)[3], const Matrix3& r, const int32_t (&t)[3],
           int32_t focal, Vec3i* view, ScreenPoint* screen) {
  // The offset points go into view first and are then transformed in place, which transform
  // allows.
  for (int k = 0; k < count; ++k) view[k] = {src[k].x + offset[0], src[k].y + offset[1], src[k].z + offset[2]};
  transform(view, view, count, r, t);
  project(focal, count, view, screen);
}

void mark_front(const Face* faces, const ScreenPoint* screen, uint8_t* visible, int count) {
  for (int i = 0; i < count; ++i) {
    const ScreenPoint a = screen[faces[i].a], b = screen[faces[i].b], c = screen[faces[i].c];
    const int16_t ux = static_cast<int16_t>(b.x - a.x), uy = static_cast<int16_t>(b.y - a.y);
    const int16_t vx = static_cast<int16_t>(c.x - a.x), vy = static_cast<int16_t>(c.y - a.y);
    // The sign of the screen cross product decides; a face of zero area counts as not front.
    visible[i] = (ux * vy - uy * vx) < 0 ? 1 : 0;
  }
}

int list_faces(const SceneObject& o, int16_t j, DrawEntry* list, int count) {
  return list_faces_from(o, j, list, count, 0);
}

}  // namespace

int list_faces_from(const SceneObject& o, int16_t j, DrawEntry* list, int count, int first) {
  for (int k = first; k < static_cast<int16_t>(o.face_count); ++k) {
    if (o.face_visible[k] != 1) continue;
    const Face& f = o.faces[k];
    const int32_t za = low16(o.view_vertices[f.a].z);
    const int32_t zb = low16(o.view_vertices[f.b].z);
    const int32_t zc = low16(o.view_vertices[f.c].z);
    if (za <= 1 || zb <= 1 || zc <= 1) continue;  // no near-plane clipping
    // A full list stops this object's listing and returns the count at capacity.
    if (count == DRAW_LIST_CAPACITY) break;
    // Depths 100, 200 and 300 sum to 600 and give key 150; every backdrop face shares one key.
    const int32_t sum = o.render_mode == RENDER_BACKDROP ? BACKDROP_KEY : za + zb + zc;
    list[count++] = {sum >> 2, j, static_cast<int16_t>(k)};
  }
  return count;
}

const GeometryKernels SCALAR_GEOMETRY{transform, project, place, mark_front, list_faces};

const GeometryKernels* geometry_kernels(VectorPath path) {
  return kernel_set(path, SCALAR_GEOMETRY, nullptr, TK_X86_SET(AVX512_GEOMETRY));
}

const GeometryKernels& chosen_geometry() {
  // Fixed on the first call; every later call returns the same set.
  static const GeometryKernels& chosen = *geometry_kernels(chosen_path());
  return chosen;
}

}  // namespace tk
