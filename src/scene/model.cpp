/*
 * Clears object slots between scenes: every slot's counts, name hash, flags and arrays are reset,
 * then the object count and transparency flag drop to zero.
 */
#include "scene/model.h"

namespace tk {

void SceneObject::release_arrays() {
  vertices.reset();
  faces.reset();
  face_visible.reset();
  view_vertices.reset();
  screen_points.reset();
  face_normals.reset();
  vertex_normals.reset();
  view_normals.reset();
}

void reset_scene_objects(SceneModel& scene) {
  for (SceneObject& o : scene.objects) {
    o.vertex_count = 0;
    o.face_count = 0;
    o.name_hash = 0;
    o.hidden = 1;
    o.on_screen = 0;
    o.grid_mapped = 0;
    o.morphing = 0;
    o.base_color = 0;
    o.render_mode = 0;
    o.release_arrays();
  }
  scene.object_count = 0;
  scene.uses_transparency = 0;
}

}  // namespace tk
