#include "render/renderer.h"

#include <algorithm>
#include <cstring>

#include "core/frame.h"
#include "render/camera.h"
#include "render/fillers.h"
#include "render/geometry_kernels.h"

namespace tk {
namespace {

int16_t low16(int32_t v) { return static_cast<int16_t>(v); }

void transform_object(const TrigTables& trig, SceneObject& o, const Vec3i* src, int16_t count,
                      const Vec3i& centre, const Camera& camera, Vec3i* dst) {
  transform_points(trig, src, dst, count, low16(o.rotation.x), low16(o.rotation.y), low16(o.rotation.z),
                   low16(centre.x), low16(centre.y), low16(centre.z), camera);
}

// The points moved to the object's position, turned about the centre into
// the view, and projected.
void place_object(const TrigTables& trig, SceneObject& o, const Vec3i* src, int16_t count, const Vec3i& centre,
                  const Camera& camera, int32_t focal_length) {
  place_points(trig, src, count, o.position, low16(o.rotation.x), low16(o.rotation.y), low16(o.rotation.z),
               low16(centre.x), low16(centre.y), low16(centre.z), camera, focal_length, o.view_vertices.get(),
               o.screen_points.get());
}

// The page a textured face reads, or null when the texture has none there.
const uint8_t* page_of(const RenderRecords& r, int index) {
  return index < TEXTURE_PAGE_SLOTS ? r.texture_pages[index] : nullptr;
}

enum class Mapping { Model, Environment };

// The filler's corners for a face: screen position and texel.
void face_corners(FillVertex (&corners)[3], const SceneObject& o, const Face& f, Mapping mapping) {
  const uint16_t idx[3] = {f.a, f.b, f.c};
  for (int i = 0; i < 3; ++i) {
    FillVertex& v = corners[i];
    const ScreenPoint& p = o.screen_points[idx[i]];
    v.x = p.x;
    v.y = p.y;
    if (mapping == Mapping::Model) {
      v.u = low16(o.vertex_normals[idx[i]].x);
      v.v = low16(o.vertex_normals[idx[i]].y);
    } else {
      v.u = static_cast<int16_t>(low16(o.view_normals[idx[i]].x) + 128);
      v.v = static_cast<int16_t>(low16(o.view_normals[idx[i]].y) + 128);
    }
  }
}

// Faces are drawn in batches; a face adds at most two triangles.
struct Batcher {
  const RenderRecords& r;
  FillBatch batch;
  explicit Batcher(const RenderRecords& records) : r(records) {}
  void flush() {
    if (batch.count) fill_batch(r.fill, r.target, batch, {r.fade_threshold, r.transparency});
    batch.count = 0;
  }
  void add(FillKind kind, const SceneObject& o, const Face& f, Mapping mapping, const uint8_t* page) {
    FillVertex corners[3];
    face_corners(corners, o, f, mapping);
    batch.add(kind, corners, page, o.base_color);
  }
};

void draw_face(Batcher& out, const SceneObject& o, int face) {
  const RenderRecords& r = out.r;
  const Face& f = o.faces[face];
  const uint8_t* page = page_of(r, o.base_color);
  if (out.batch.count > FillBatch::CAPACITY - 2) out.flush();
  switch (o.render_mode) {
    case RENDER_TEXTURE:
    case RENDER_BACKDROP:
    case RENDER_ENVMAP:
    case RENDER_TEXTURE_KEYED:
      if (!page) return;
      out.add(o.render_mode == RENDER_TEXTURE_KEYED ? FillKind::Keyed : FillKind::Textured, o, f,
              o.render_mode == RENDER_ENVMAP ? Mapping::Environment : Mapping::Model, page);
      return;
    case RENDER_FLAT:
      out.add(FillKind::Flat, o, f, Mapping::Model, nullptr);
      return;
    case RENDER_TEXTURE_FADE:
      // The mask lies in the next page, which must be inside texture memory.
      if (!page || o.base_color >= TEXTURE_PAGES_LOADED) return;
      out.add(FillKind::Faded, o, f, Mapping::Model, page);
      return;
    case RENDER_TEXTURE_ENVMAP: {
      if (!page) return;
      out.add(FillKind::Textured, o, f, Mapping::Model, page);
      const uint8_t* light = page_of(r, o.base_color + 1);
      if (!light) return;
      out.add(FillKind::Blended, o, f, Mapping::Environment, light);
      return;
    }
    case RENDER_ENVMAP_BLEND:
    case RENDER_TEXTURE_BLEND:
    case RENDER_TEXTURE_BLEND_B:
      if (!page) return;
      out.add(FillKind::Blended, o, f, o.render_mode == RENDER_ENVMAP_BLEND ? Mapping::Environment : Mapping::Model,
              page);
      return;
    default:
      return;  // listed and sorted, never drawn
  }
}

bool per_vertex(uint8_t mode) { return mode == RENDER_DOTS || mode == RENDER_SMOKE; }

}  // namespace

void cull_objects(SceneModel& s, const TrigTables& trig, int32_t focal_length) {
  for (int j = 0; j < s.object_count; ++j) {
    SceneObject& o = s.objects[j];
    o.on_screen = 1;
    if (o.hidden || !o.view_vertices) {
      o.on_screen = 0;
      continue;
    }
    // The box is turned about the centre the object carried into this frame.
    place_object(trig, o, o.box_corners, 8, o.rotation_center, s.camera, focal_length);
    int16_t max_z = 0;
    int32_t min_x = 32000, min_y = 32000, max_x = 0, max_y = 0;
    for (int k = 0; k < 8; ++k) {
      max_z = std::max(max_z, low16(o.view_vertices[k].z));
      const ScreenPoint p = o.screen_points[k];
      min_x = std::min<int32_t>(min_x, p.x);
      min_y = std::min<int32_t>(min_y, p.y);
      max_x = std::max<int32_t>(max_x, p.x);
      max_y = std::max<int32_t>(max_y, p.y);
    }
    if (max_z < 1 || max_x < 0 || min_x > 319 || max_y < 0 || min_y > 199) o.on_screen = 0;
  }
}

void build_draw_list(const SceneModel& s, DrawList& draw, DrawEntry* scratch) {
  DrawEntry* list = draw.entries;
  int count = 0;
  for (int j = 0; j < s.object_count; ++j) {
    const SceneObject& o = s.objects[j];
    if (!o.on_screen) continue;
    if (!per_vertex(o.render_mode)) {
      count = chosen_geometry().list_faces(o, static_cast<int16_t>(j), list, count);
    } else {
      for (int k = 0; k < static_cast<int16_t>(o.vertex_count); ++k) {
        if (count == DRAW_LIST_CAPACITY) break;
        list[count++] = {(o.view_vertices[k].z * 3) >> 2, static_cast<int16_t>(j), static_cast<int16_t>(k)};
      }
    }
  }
  draw.draw_count = static_cast<int16_t>(count);
  if (count > 1) sort_draw_list(list, scratch, draw.draw_count);
}

namespace {

uint32_t low_byte(const DrawEntry& e) { return static_cast<uint32_t>(e.key) & 0xFF; }
uint32_t high_byte(const DrawEntry& e) { return (static_cast<uint32_t>(e.key) >> 8) & 0xFF; }

// One stable counting pass by a byte of the key, given how many entries of
// each half of `from` fall in each bucket.  The two halves are moved side
// by side, each with its own places: a list built object by object runs
// long through one bucket, and a single place bumped entry after entry
// waits on itself.  placed(entry, place, half) follows each move.
template <class Digit, class Placed>
void counting_pass(const DrawEntry* from, DrawEntry* to, int count, const int32_t (&in_half)[2][256], Digit digit,
                   Placed placed) {
  int32_t place[2][256];
  int32_t at = 0;
  for (int b = 0; b < 256; ++b) {
    place[0][b] = at;
    place[1][b] = at + in_half[0][b];
    at += in_half[0][b] + in_half[1][b];
  }
  const int half = count / 2;
  for (int i = 0; i < half; ++i) {
    const DrawEntry first = from[i], second = from[half + i];
    const int32_t p = place[0][digit(first)]++, q = place[1][digit(second)]++;
    to[p] = first;
    to[q] = second;
    placed(first, p, 0);
    placed(second, q, 1);
  }
  if (count & 1) {
    const DrawEntry last = from[count - 1];
    const int32_t p = place[1][digit(last)]++;
    to[p] = last;
    placed(last, p, 1);
  }
}

}  // namespace

void sort_draw_list(DrawEntry* list, DrawEntry* scratch, int16_t count) {
  // Stable counting passes over the key's low 16 bits, a byte at a time:
  // ascending by the low 16 bits read unsigned, equal keys in list order.
  if (count <= 1) return;
  const int half = count / 2;
  int32_t low_in_half[2][256] = {};
  for (int i = 0; i < half; ++i) {
    ++low_in_half[0][low_byte(list[i])];
    ++low_in_half[1][low_byte(list[half + i])];
  }
  if (count & 1) ++low_in_half[1][low_byte(list[count - 1])];
  // The high bytes are counted by the half of the scratch each entry
  // lands in, as it lands: one set of counters per half of the list, so
  // that the two halves' counts do not wait on each other.
  int32_t high_in_half[2][2][256] = {};
  counting_pass(list, scratch, count, low_in_half, low_byte, [&](const DrawEntry& e, int32_t place, int from_half) {
    ++high_in_half[from_half][place >= half][high_byte(e)];
  });
  int32_t high_total[2][256];
  for (int h = 0; h < 2; ++h)
    for (int b = 0; b < 256; ++b) high_total[h][b] = high_in_half[0][h][b] + high_in_half[1][h][b];
  // The second pass leaves the result back in the list.
  counting_pass(scratch, list, count, high_total, high_byte, [](const DrawEntry&, int32_t, int) {});
}

void draw_smoke_sprite(uint8_t* target, const uint8_t* table, const SmokeSprites& sp, int16_t x, int16_t y,
                       int particle) {
  if (!sp.sheet || !sp.age || particle >= sp.count) return;
  const int32_t left = x - 8, top = y - 8;
  const int32_t offset = top * 320 + left;
  const int32_t frame = (sp.age[particle] * 8 / 1000) * 16;
  if (offset <= 0 || top >= 184) return;
  blend_sprite(target, table, sp.sheet, offset, frame);
}

void render_frame(const RenderRecords& r) {
  SceneModel& s = r.scene;
  cull_objects(s, r.trig, r.focal_length);
  Camera still = s.camera;  // for normals: turned, never moved
  still.eye_view = {0, 0, 0};
  const Vec3i origin{0, 0, 0};
  for (int j = 0; j < s.object_count; ++j) {
    SceneObject& o = s.objects[j];
    if (!o.on_screen) continue;
    const int16_t n = static_cast<int16_t>(o.vertex_count);
    o.rotation_center = o.position;
    place_object(r.trig, o, o.vertices.get(), n, o.rotation_center, s.camera, r.focal_length);
    mark_front_faces(o.faces.get(), o.screen_points.get(), o.face_visible.get(), static_cast<int16_t>(o.face_count));
    if (o.render_mode == RENDER_ENVMAP || o.render_mode == RENDER_TEXTURE_ENVMAP ||
        o.render_mode == RENDER_ENVMAP_BLEND)
      transform_object(r.trig, o, o.vertex_normals.get(), n, origin, still, o.view_normals.get());
  }
  build_draw_list(s, r.draw, r.sort_scratch);
  if (r.draw.draw_count < 2) return;
  Batcher faces(r);
  for (int n = r.draw.draw_count - 1; n >= 0; --n) {
    const DrawEntry& e = r.draw.entries[n];
    const SceneObject& o = s.objects[e.object];
    if (o.render_mode == RENDER_DOTS) {
      faces.flush();
      const ScreenPoint p = o.screen_points[e.index];
      plot_dot(r.target, p.x, p.y, o.base_color);
    } else if (o.render_mode == RENDER_SMOKE) {
      faces.flush();
      const ScreenPoint p = o.screen_points[e.index];
      draw_smoke_sprite(r.target, r.transparency, r.smoke, p.x, p.y, e.index);
    } else {
      draw_face(faces, o, e.index);
    }
  }
  faces.flush();
}

}  // namespace tk
