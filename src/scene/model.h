// The in-memory scene: a fixed table of mesh objects with their geometry,
// per-frame work arrays and keyframe tracks, one camera with eye and target
// tracks, and the scene clock.  Geometry is in plain integer model units
// (engine y points down), angles in 8192 steps per turn, times in
// hundredths of a second.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tk {

constexpr int MAX_OBJECTS = 400;
constexpr int MAX_KEYS = 100;
// Key tables keep one entry more than a track may use: the reader repeats
// the closing key up to the end, so no index can step outside its table.
constexpr int KEY_SLOTS = MAX_KEYS + 1;
constexpr int FRAME_TIME = 10;       // hundredths per keyframer frame
constexpr int NORMAL_LENGTH = 128;

enum RenderMode : uint8_t {
  RENDER_TEXTURE = 0,
  RENDER_ENVMAP = 1,
  RENDER_TEXTURE_KEYED = 2,
  RENDER_FLAT = 3,
  RENDER_TEXTURE_FADE = 4,
  RENDER_DOTS = 5,
  RENDER_TEXTURE_ENVMAP = 6,
  RENDER_ENVMAP_BLEND = 7,
  RENDER_TEXTURE_BLEND = 8,
  RENDER_BACKDROP = 9,
  RENDER_TEXTURE_BLEND_B = 10,
  RENDER_SMOKE = 11,
};

struct Vec3i {
  int32_t x, y, z;
  bool operator==(const Vec3i&) const = default;
};

struct Face {
  uint16_t a, b, c;
};

struct ScreenPoint {
  int16_t x, y;
};

struct TrackKey {
  int16_t time;
  Vec3i value;
};

struct MorphKey {
  int16_t time;
  int16_t object;
};

struct SceneObject {
  Vec3i rotation{};
  uint16_t vertex_count = 0;
  std::unique_ptr<Vec3i[]> vertices;
  uint16_t face_count = 0;
  std::unique_ptr<Face[]> faces;
  std::unique_ptr<uint8_t[]> face_visible;
  std::unique_ptr<Vec3i[]> view_vertices;        // max(vertex_count, 8) entries
  std::unique_ptr<ScreenPoint[]> screen_points;  // max(vertex_count, 8) entries
  std::unique_ptr<Vec3i[]> face_normals;
  std::unique_ptr<Vec3i[]> vertex_normals;
  std::unique_ptr<Vec3i[]> view_normals;
  Vec3i position{};
  int32_t name_hash = 0;
  uint8_t hidden = 1;
  uint8_t on_screen = 0;
  uint8_t grid_mapped = 0;
  uint8_t morphing = 0;
  uint8_t base_color = 0;
  uint8_t render_mode = 0;
  Vec3i box_corners[8]{};
  Vec3i rotation_center{};
  TrackKey position_keys[KEY_SLOTS]{};
  TrackKey rotation_keys[KEY_SLOTS]{};
  MorphKey morph_keys[KEY_SLOTS]{};
  int16_t morph_key_index = 0;
  int16_t rotation_key_index = 0;
  int16_t morph_base = 0;
  int16_t position_key_index = 0;

  // Drops the nine arrays; the slot keeps its other fields.
  void release_arrays();
};

struct Camera {
  Vec3i eye{};
  Vec3i target{};
  Vec3i eye_view{};
  int16_t pitch = 0;
  int16_t heading = 0;
  int16_t roll = 0;
  Vec3i direction{};
  int32_t matrix[3][3]{};
};

struct SceneModel {
  SceneModel() : objects(MAX_OBJECTS) {}
  std::vector<SceneObject> objects;
  int32_t object_count = 0;
  Camera camera;
  TrackKey camera_keys[KEY_SLOTS]{};
  int16_t camera_key_index = 0;
  TrackKey target_keys[KEY_SLOTS]{};
  int16_t target_key_index = 0;
  int16_t scene_time = 0;
  int16_t scene_end_time = 0;
  uint8_t uses_transparency = 0;
  uint8_t has_smoke_object = 0;
  int32_t smoke_object = 0;
};

// The reset of every scene set-up: all slots empty, hidden and without
// arrays.  Key tables, positions, the camera and the end time stay.
void reset_scene_objects(SceneModel& scene);

}  // namespace tk
