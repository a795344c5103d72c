#include "scene/animation.h"


namespace tk {
namespace {

// Truncating division that cannot trap on the one overflowing quotient.
int32_t divide(int32_t a, int32_t b) { return b == -1 ? -a : a / b; }

Vec3i lerp(const Vec3i& from, const Vec3i& to, int32_t u, int32_t d) {
  return {from.x + divide((to.x - from.x) * u, d), from.y + divide((to.y - from.y) * u, d),
          from.z + divide((to.z - from.z) * u, d)};
}

// The current key moves at most one key per frame, and never onto the last
// slot of its table.
template <class Key>
bool advance(const Key* keys, int16_t& k, bool passed) {
  if (!passed || k >= KEY_SLOTS - 2) return false;
  ++k;
  return true;
}

// Camera eye and target: always interpolated; equal key times hold the key.
void camera_step(const TrackKey* K, int16_t& k, int16_t t, Vec3i& value) {
  advance(K, k, t > K[k + 1].time);
  const int16_t d = static_cast<int16_t>(K[k + 1].time - K[k].time);
  const int16_t u = static_cast<int16_t>(t - K[k].time);
  value = d == 0 ? K[k].value : lerp(K[k].value, K[k + 1].value, u, d);
}

// Object position and rotation: only spans of positive length interpolate.
void object_step(const TrackKey* K, int16_t& k, int16_t t, Vec3i& value) {
  const bool moved = advance(K, k, t > K[k + 1].time);
  const int16_t d = static_cast<int16_t>(K[k + 1].time - K[k].time);
  const int16_t u = static_cast<int16_t>(t - K[k].time);
  if (d > 0) {
    value = lerp(K[k].value, K[k + 1].value, u, d);
  } else if (moved) {
    value = K[k - 1].value;
  }
}

void morph_step(SceneModel& s, int i, int16_t t) {
  SceneObject& o = s.objects[i];
  int16_t& m = o.morph_key_index;
  const MorphKey* M = o.morph_keys;
  const int16_t d = static_cast<int16_t>(M[m + 1].time - M[m].time);
  const int16_t u = static_cast<int16_t>(t - M[m].time);
  int from = M[m].object, to = M[m + 1].object;
  if (from == i) from = o.morph_base;
  if (to == i) to = o.morph_base;
  advance(M, m, t >= M[m + 1].time);
  // A shape must exist and be at least as large as the object's.
  auto usable = [&](int k) {
    return k >= 0 && k < s.object_count && k != i && s.objects[k].vertices &&
           s.objects[k].vertex_count >= o.vertex_count;
  };
  if (!usable(from) || !usable(to) || !o.vertices) return;
  const SceneObject& a = s.objects[from];
  const SceneObject& b = s.objects[to];
  const int n = static_cast<int16_t>(o.vertex_count);
  for (int v = 0; v < n; ++v)
    o.vertices[v] = d == 0 ? b.vertices[v] : lerp(a.vertices[v], b.vertices[v], u, d);
  if (o.render_mode == RENDER_ENVMAP && a.vertex_normals && b.vertex_normals)
    for (int v = 0; v < n; ++v)
      o.vertex_normals[v] = d == 0 ? b.vertex_normals[v] : lerp(a.vertex_normals[v], b.vertex_normals[v], u, d);
}

}  // namespace

void animate_scene(SceneModel& s) {
  const int16_t t = s.scene_time;
  camera_step(s.camera_keys, s.camera_key_index, t, s.camera.eye);
  camera_step(s.target_keys, s.target_key_index, t, s.camera.target);
  for (int i = 0; i < s.object_count; ++i) {
    SceneObject& o = s.objects[i];
    if (o.hidden) continue;
    object_step(o.position_keys, o.position_key_index, t, o.position);
    object_step(o.rotation_keys, o.rotation_key_index, t, o.rotation);
    if (o.morphing) morph_step(s, i, t);
  }
}

void reset_animation(SceneModel& s) {
  s.camera_key_index = 0;
  s.target_key_index = 0;
  for (int i = 0; i < s.object_count; ++i) {
    SceneObject& o = s.objects[i];
    o.position_key_index = 0;
    o.rotation_key_index = 0;
    o.morph_key_index = 0;
  }
}

}  // namespace tk
