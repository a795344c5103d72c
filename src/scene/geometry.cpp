/*
 * Derives per-object data from the loaded meshes: face normals, averaged vertex normals, grid
 * coordinates stored in the normals, vertices made relative to the object position, an
 * eight-corner box, and hidden copies of morphing objects. compute_normals copies vertices into
 * view_vertices before calling compute_face_normals, which reads only view_vertices.
 * create_morph_bases appends its copies as new slots after object_count.
 */
#include "scene/geometry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/block.h"

namespace tk {

// Each normal is the cross product of edges b-a and c-a, scaled to length 128 and truncated toward
// zero; e.g. a=(0,0,0), b=(1,0,0), c=(0,1,0) gives (0,0,128). Needs faces, face_normals and
// view_vertices allocated and face indices below the vertex count.
void compute_face_normals(SceneObject& o) {
  const Vec3i* v = o.view_vertices.get();
  // Counts are taken as int16_t, matching the reader, which rejects counts of 32768 and more.
  for (int k = 0; k < static_cast<int16_t>(o.face_count); ++k) {
    const Face& f = o.faces[k];
    const Vec3i a = v[f.a], b = v[f.b], c = v[f.c];
    const Vec3i e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3i e2{c.x - a.x, c.y - a.y, c.z - a.z};
    const double nx = e1.y * e2.z - e1.z * e2.y;
    const double ny = e1.z * e2.x - e1.x * e2.z;
    const double nz = e1.x * e2.y - e1.y * e2.x;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len == 0) {
      o.face_normals[k] = {0, 0, 0};  // a face of no area has no direction
      continue;
    }
    o.face_normals[k] = {static_cast<int32_t>(nx * 128 / len), static_cast<int32_t>(ny * 128 / len),
                         static_cast<int32_t>(nz * 128 / len)};
  }
}

void compute_normals(SceneModel& s) {
  std::vector<Vec3i> sum;
  std::vector<int32_t> count;
  for (int i = 0; i < s.object_count; ++i) {
    SceneObject& o = s.objects[i];
    if (!o.vertices) continue;
    const int vc = static_cast<int16_t>(o.vertex_count);
    const int fc = static_cast<int16_t>(o.face_count);
    // compute_face_normals reads view_vertices, so the current vertices must be copied there
    // first.
    if (vc > 0) std::memcpy(o.view_vertices.get(), o.vertices.get(), sizeof(Vec3i) * vc);
    compute_face_normals(o);
    // With two faces or fewer the vertex normals are left as they were.
    if (fc > 2) {
      // Each corner that names a vertex adds its face's normal once.
      sum.assign(vc > 0 ? vc : 0, Vec3i{0, 0, 0});
      count.assign(vc > 0 ? vc : 0, 0);
      for (int k = 0; k < fc; ++k) {
        const Face& f = o.faces[k];
        for (uint16_t corner : {f.a, f.b, f.c}) {
          sum[corner].x += o.face_normals[k].x;
          sum[corner].y += o.face_normals[k].y;
          sum[corner].z += o.face_normals[k].z;
          ++count[corner];
        }
      }
      // Plain truncating averages, not rescaled to 128; e.g. two corners summing (0,0,256) give
      // (0,0,128). A vertex no face names gets zero.
      for (int v = 0; v < vc; ++v)
        o.vertex_normals[v] = count[v] ? Vec3i{sum[v].x / count[v], sum[v].y / count[v], sum[v].z / count[v]}
                                       : Vec3i{0, 0, 0};
    }
    if (o.grid_mapped) {
      // The mesh as a square grid of s x s vertices, row by row.
      const int side = static_cast<int>(std::sqrt(static_cast<double>(vc)));
      for (int j = 0; j < side; ++j)
        for (int k = 0; k < side; ++k) {
          Vec3i& n = o.vertex_normals[j * side + k];
          // x runs with the row and y with the column over 0..255, z is kept; e.g. side 5, j = 2
          // gives 510 / 4 = 127.
          n.x = side > 1 ? (j * 255) / (side - 1) : 0;
          n.y = side > 1 ? (k * 255) / (side - 1) : 0;
        }
    }
  }
}

// Moves every vertex by minus the object position; running it twice shifts the mesh twice.
void subtract_pivots(SceneModel& s) {
  for (int i = 0; i < s.object_count; ++i) {
    SceneObject& o = s.objects[i];
    for (int v = 0; v < static_cast<int16_t>(o.vertex_count); ++v) {
      o.vertices[v].x -= o.position.x;
      o.vertices[v].y -= o.position.y;
      o.vertices[v].z -= o.position.z;
    }
  }
}

// Corners are built from coordinates truncated to int16_t; corners 0 to 3 take min x and 4 to 7
// max x. Max starts at 0 and min at 32000, so an object with no vertices gets min 32000 and max 0
// on each axis.
void compute_bounding_boxes(SceneModel& s) {
  for (int i = 0; i < s.object_count; ++i) {
    SceneObject& o = s.objects[i];
    int16_t max_x = 0, max_y = 0, max_z = 0, min_x = 32000, min_y = 32000, min_z = 32000;
    for (int v = 0; v < static_cast<int16_t>(o.vertex_count); ++v) {
      const int16_t x = static_cast<int16_t>(o.vertices[v].x);
      const int16_t y = static_cast<int16_t>(o.vertices[v].y);
      const int16_t z = static_cast<int16_t>(o.vertices[v].z);
      if (x > max_x) max_x = x;
      if (y > max_y) max_y = y;
      if (z > max_z) max_z = z;
      if (x < min_x) min_x = x;
      if (y < min_y) min_y = y;
      if (z < min_z) min_z = z;
    }
    Vec3i* c = o.box_corners;
    c[0] = {min_x, min_y, min_z};
    c[1] = {min_x, max_y, min_z};
    c[2] = {min_x, min_y, max_z};
    c[3] = {min_x, max_y, max_z};
    c[4] = {max_x, max_y, max_z};
    c[5] = {max_x, min_y, min_z};
    c[6] = {max_x, max_y, min_z};
    c[7] = {max_x, min_y, max_z};
  }
}

Failure create_morph_bases(SceneModel& s) {
  // n is fixed at entry, so the copies appended below are never visited themselves.
  const int n = s.object_count;
  for (int i = 0; i < n; ++i) {
    SceneObject& o = s.objects[i];
    if (!o.morphing) continue;
    // The copies must fit in the table like the meshes.
    if (s.object_count >= MAX_OBJECTS) return Failure{FailureKind::Memory};
    const int c = s.object_count;
    o.morph_base = static_cast<int16_t>(c);
    SceneObject& copy = s.objects[c];
    copy.face_count = o.face_count;
    copy.vertex_count = o.vertex_count;
    copy.base_color = o.base_color;
    copy.grid_mapped = o.grid_mapped;
    copy.morphing = 0;
    copy.hidden = 1;
    // A zero count still allocates one entry, and the work arrays get at least 8, as the reader
    // does.
    const size_t vc = o.vertex_count ? o.vertex_count : 1;
    const size_t at_least_8 = o.vertex_count < 8 ? 8 : o.vertex_count;
    const size_t fc = o.face_count ? o.face_count : 1;
    copy.vertices = request<Vec3i>(vc);
    copy.faces = request<Face>(fc);
    copy.face_visible = request<uint8_t>(fc);
    copy.view_vertices = request<Vec3i>(at_least_8);
    copy.screen_points = request<ScreenPoint>(at_least_8);
    copy.face_normals = request<Vec3i>(fc);
    copy.vertex_normals = request<Vec3i>(vc);
    copy.view_normals = request<Vec3i>(vc);
    if (!copy.vertices || !copy.faces || !copy.face_visible || !copy.view_vertices || !copy.screen_points ||
        !copy.face_normals || !copy.vertex_normals || !copy.view_normals)
      return Failure{FailureKind::Memory};
    // The copy holds the vertices as they are now; morph_step reads it whenever a key names the
    // morphing object itself.
    if (o.vertices) std::memcpy(copy.vertices.get(), o.vertices.get(), sizeof(Vec3i) * o.vertex_count);
    if (o.render_mode == RENDER_ENVMAP) {
      copy.render_mode = RENDER_ENVMAP;
      if (o.vertex_normals)
        std::memcpy(copy.vertex_normals.get(), o.vertex_normals.get(), sizeof(Vec3i) * o.vertex_count);
    }
    // The copy is counted only once all its arrays exist; a failed copy stays outside
    // object_count.
    s.object_count += 1;
  }
  return {};
}

}  // namespace tk
