/*
 * Loads a 3DS scene from a byte image into a SceneModel, with the number helpers its keys use.
 * Reader walks the chunk tree depth first; each read_chunk sets pos_ and limit_ to its own chunk,
 * so a chunk must finish its own reads before walking its children. Mesh chunks append objects,
 * while node chunks set node_kind_ and node_object_, which the track chunks after them read to
 * pick the table they fill. Faces are checked against vertex counts only once the whole walk is
 * done.
 */
#include "scene/reader_3ds.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/block.h"

namespace tk {

int32_t float_to_int(float f) {
  // Only NaN compares unequal to itself; it maps to 0, and values out of range saturate.
  if (!(f == f)) return 0;
  // 2^31 is the first float past the largest integer; every float below it
  // truncates to a value in range.
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

double rotation_key_scale(float angle) {
  // The double nearest 1 / 3.14159265359, widened: not the long double
  // nearest the decimal, which differs in the last bits of the product.
  constexpr double INVERSE_SHORT_PI = 1.0 / 3.14159265359;
  // Radians times 4096/pi gives 8192 steps per turn; e.g. pi radians gives 4096. The product is
  // taken in long double and rounded to double.
  return static_cast<double>(static_cast<long double>(angle) * 4096 * static_cast<long double>(INVERSE_SHORT_PI));
}

// Each byte is shifted left by 3*i mod 32 and the sum wraps modulo 2^32; e.g. "AB" gives 65 + (66
// << 3) = 593. The closing zero byte ends the loop and adds nothing.
uint32_t name_hash(const char* name) {
  uint32_t hash = 0;
  for (int i = 0;; ++i) {
    const uint8_t b = static_cast<uint8_t>(name[i]);
    hash += static_cast<uint32_t>(b) << ((3 * i) % 32);
    if (b == 0) return hash;
  }
}

// The byte sum truncated to int16_t; e.g. "AB" gives 131.
int16_t name_byte_sum(const char* name) {
  uint32_t sum = 0;
  for (const char* p = name; *p; ++p) sum += static_cast<uint8_t>(*p);
  return static_cast<int16_t>(sum);
}

namespace {

constexpr int MAX_DEPTH = 32;  // deeper nesting than any scene needs is skipped
constexpr int NO_OBJECT = -1;

// The scene's chunks, read from the entry held in memory.  Every read is
// checked against the limit of the chunk being read; whatever would cross
// it ends the load with a failure, thrown from where it is found deep in
// the chunk tree and given back by load().
class Reader {
 public:
  Reader(const std::string& name, SceneModel& scene, std::vector<uint8_t> data)
      : name_(name), scene_(scene), data_(std::move(data)) {}

  Failure load() {
    // The header needs six bytes and the root id; le32(2) is the root length, which may run past
    // the data.
    if (data_.size() < 6 || le16(0) != 0x4D4D) return Failure{FailureKind::Not3ds, name_};
    try {
      walk_chunks(0, le32(2), 0);
      check_faces();
    } catch (const Failure& f) {
      return f;
    }
    return {};
  }

 private:
  [[noreturn]] void bad(const char* why) { throw Failure{FailureKind::Bad3ds, name_, why}; }
  [[noreturn]] void no_memory() { throw Failure{FailureKind::Memory, name_}; }

  template <class T>
  std::unique_ptr<T[]> take(size_t count) {
    std::unique_ptr<T[]> p = request<T>(count);
    if (!p) no_memory();
    return p;
  }

  uint16_t le16(size_t at) const { return static_cast<uint16_t>(data_[at] | data_[at + 1] << 8); }
  uint32_t le32(size_t at) const { return le16(at) | static_cast<uint32_t>(le16(at + 2)) << 16; }

  // Checks against the current chunk's limit, not just the end of the data.
  void need(size_t n) {
    if (pos_ + n > limit_) bad("fin de fichier inattendue");
  }
  uint8_t read_u8() {
    need(1);
    return data_[pos_++];
  }
  uint16_t read_u16() {
    need(2);
    pos_ += 2;
    return le16(pos_ - 2);
  }
  uint32_t read_u32() {
    need(4);
    pos_ += 4;
    return le32(pos_ - 4);
  }
  float read_float() {
    const uint32_t bits = read_u32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  void skip_bytes(size_t n) {
    need(n);
    pos_ += n;
  }
  // A zero-terminated name inside the current chunk.
  const char* read_name() {
    // The returned pointer points into data_, so it lasts only as long as the Reader; the name
    // must end with a zero inside the chunk.
    const size_t start = pos_;
    while (pos_ < limit_ && data_[pos_] != 0) ++pos_;
    if (pos_ >= limit_) bad("nom sans fin");
    ++pos_;
    return reinterpret_cast<const char*>(data_.data() + start);
  }

  Vec3i read_mesh_axes() {
    const float x = read_float(), y = read_float(), z = read_float();
    // File z becomes engine y negated, as engine y points down, and file y becomes engine z;
    // camera axes below do the same without the negation.
    return {float_to_int(x), -float_to_int(z), float_to_int(y)};
  }
  Vec3i read_camera_axes() {
    const float x = read_float(), y = read_float(), z = read_float();
    return {float_to_int(x), float_to_int(z), float_to_int(y)};
  }

  SceneObject* current_mesh() {
    SceneModel& s = scene_;
    // The mesh being read is the last slot appended; null before any mesh.
    return s.object_count > 0 ? &s.objects[s.object_count - 1] : nullptr;
  }
  SceneObject* node_target() {
    return node_object_ >= 0 && node_object_ < scene_.object_count ? &scene_.objects[node_object_] : nullptr;
  }

  // Searches from the newest object back, so of equal hashes the later object wins.
  int find_object_by_name() {
    const int32_t hash = static_cast<int32_t>(name_hash(read_name()));
    for (int i = scene_.object_count - 1; i >= 0; --i)
      if (scene_.objects[i].name_hash == hash) return i;
    return NO_OBJECT;
  }

  void walk_range(size_t first, size_t end, int depth) {
    // Contents nested past MAX_DEPTH are skipped without a failure.
    if (depth > MAX_DEPTH) return;
    size_t start = first;
    // More than a header's room must remain, so a six-byte chunk ending exactly at end is not
    // visited.
    while (start + 6 < end) {
      // end may lie past the data because the root length comes from the file.
      if (start + 6 > data_.size()) bad("fin de fichier inattendue");
      const uint16_t id = le16(start);
      const uint32_t length = le32(start + 2);
      // A sub-chunk too short for its header or running past its parent
      // ends the walk of that parent.
      if (length < 6 || length > end - start) return;
      read_chunk(start, id, length, depth + 1);
      start += length;
    }
  }

  void walk_chunks(size_t at, uint32_t length, int depth) { walk_range(at + 6, at + length, depth); }

  void read_chunk(size_t at, uint16_t id, uint32_t length, int depth) {
    const size_t end = at + length;
    // After a case walks children, pos_ and limit_ belong to the last child, so nothing more is
    // read from this chunk.
    limit_ = std::min(end, data_.size());
    pos_ = at + 6;
    SceneModel& s = scene_;
    switch (id) {
      case 0x3D3D:
        node_object_ = 0;
        walk_chunks(at, length, depth);
        break;
      case 0x4000: {
        const int32_t hash = static_cast<int32_t>(name_hash(read_name()));
        // The hash goes into the slot one past the last mesh, which the mesh chunk inside claims
        // by raising object_count.
        s.objects[s.object_count].name_hash = hash;
        walk_range(pos_, end, depth);
        break;
      }
      case 0x4100: {
        // The count rises before the check, so at most MAX_OBJECTS - 1 meshes load, leaving the
        // next slot free for the name write above.
        s.object_count += 1;
        if (s.object_count >= MAX_OBJECTS) no_memory();
        SceneObject& o = s.objects[s.object_count - 1];
        o.render_mode = 0;
        o.morphing = 0;
        o.grid_mapped = 0;
        walk_chunks(at, length, depth);
        break;
      }
      case 0x4110:
        if (SceneObject* o = current_mesh()) read_vertices(*o);
        break;
      case 0x4120:
        if (SceneObject* o = current_mesh()) read_faces(*o);
        break;
      case 0x4160:
        if (SceneObject* o = current_mesh()) {
          // Nine floats are skipped before the position.
          skip_bytes(36);
          o->position = read_mesh_axes();
        }
        break;
      case 0x4165:
        if (SceneObject* o = current_mesh()) o->base_color = read_u8();
        break;
      case 0x4700:
        s.camera.eye = read_camera_axes();
        s.camera.target = read_camera_axes();
        break;
      case 0xB000:
        walk_chunks(at, length, depth);
        break;
      case 0xB002:
      case 0xB003:
      case 0xB004:
        // Kind 0 fills the camera eye track, 1 the target track and 2 a mesh's tracks.
        node_kind_ = id == 0xB002 ? 2 : id == 0xB003 ? 0 : 1;
        walk_chunks(at, length, depth);
        break;
      case 0xB008: {
        const uint32_t first = read_u32();
        const uint32_t last = read_u32();
        s.scene_end_time = static_cast<int16_t>(first * 10);
        s.scene_end_time = static_cast<int16_t>(last * 10);
        break;
      }
      case 0xB010:
        if (node_kind_ == 2) {
          // Only mesh nodes name an object; two of the values of the second byte after the name
          // hide it.
          node_object_ = find_object_by_name();
          read_u8();
          const uint8_t high = read_u8();
          if (SceneObject* o = node_target()) o->hidden = (high == 0x48 || high == 0x4A) ? 1 : 0;
        }
        break;
      case 0xB020:
        read_position_track();
        break;
      case 0xB021:
        read_rotation_track();
        break;
      case 0xB026:
        read_morph_track();
        break;
      default:
        break;
    }
  }

  void read_vertices(SceneObject& o) {
    const uint16_t n = read_u16();
    // Counts from 32768 up are refused, matching the int16_t casts elsewhere.
    if (n >= 32768) bad("trop de sommets");
    o.vertex_count = n;
    const size_t at_least_8 = n < 8 ? 8 : n;
    // A zero count still allocates one entry, and the view arrays get at least 8.
    o.view_normals = take<Vec3i>(n ? n : 1);
    o.vertices = take<Vec3i>(n ? n : 1);
    o.view_vertices = take<Vec3i>(at_least_8);
    o.screen_points = take<ScreenPoint>(at_least_8);
    o.vertex_normals = take<Vec3i>(n ? n : 1);
    for (int i = 0; i < n; ++i) o.vertices[i] = read_mesh_axes();
  }

  void read_faces(SceneObject& o) {
    const uint16_t n = read_u16();
    if (n >= 32768) bad("trop de faces");
    o.face_count = n;
    o.faces = take<Face>(n ? n : 1);
    o.face_normals = take<Vec3i>(n ? n : 1);
    o.face_visible = take<uint8_t>(n ? n : 1);
    for (int i = 0; i < n; ++i) {
      o.faces[i].a = read_u16();
      o.faces[i].b = read_u16();
      o.faces[i].c = read_u16();
      // The fourth word of each face is skipped.
      read_u16();
    }
    // The first sub-chunk is taken to be the material group; a face list
    // without one has no material.
    if (pos_ + 7 > limit_) return;
    skip_bytes(6);
    apply_material(o, name_byte_sum(read_name()));
  }

  void apply_material(SceneObject& o, int16_t sum) {
    SceneModel& s = scene_;
    // A mode of -1 keeps the render mode; the grid and transparency flags are only ever set here,
    // never cleared.
    auto set = [&](int mode, int grid, int transparency) {
      if (mode >= 0) o.render_mode = static_cast<uint8_t>(mode);
      if (grid) o.grid_mapped = 1;
      if (transparency) s.uses_transparency = 1;
    };
    // The material is picked by its name's byte sum; any other sum leaves the object's defaults.
    switch (sum) {
      case 299: set(-1, 1, 0); break;
      case 295: set(RENDER_FLAT, 0, 0); break;
      case 272: set(RENDER_TEXTURE_FADE, 0, 0); break;
      case 764: set(RENDER_DOTS, 0, 0); break;
      case 850: set(RENDER_ENVMAP_BLEND, 0, 1); break;
      case 571: set(RENDER_TEXTURE_FADE, 1, 0); break;
      case 1181: set(RENDER_TEXTURE_KEYED, 1, 0); break;
      case 853: set(RENDER_TEXTURE_BLEND, 1, 1); break;
      case 380: set(RENDER_ENVMAP, 0, 0); break;
      case 430: set(RENDER_TEXTURE_ENVMAP, 0, 1); break;
      case 238: set(RENDER_BACKDROP, 1, 0); break;
      case 362: set(RENDER_TEXTURE_BLEND_B, 1, 1); break;
      case 370:
        set(RENDER_SMOKE, 0, 1);
        // The smoke object is the mesh being read.
        s.smoke_object = s.object_count - 1;
        s.has_smoke_object = 1;
        break;
      default:
        break;
    }
  }

  // Track header: flags, 8 bytes, a 32-bit count of which 16 bits count.
  int read_key_count() {
    skip_bytes(10);
    const uint16_t n = read_u16();
    skip_bytes(2);
    // At most 99 keys, so of the 101 slots at least two hold the closing key and K[k + 1] stays
    // inside the table.
    if (n > MAX_KEYS - 1) bad("trop de cl\202s");
    return n;
  }
  int16_t read_key_time() {
    // Frame numbers become hundredths; e.g. frame 30 gives 300.
    const int16_t time = static_cast<int16_t>(read_u16() * FRAME_TIME);
    skip_bytes(4);
    return time;
  }
  // One past the end time, so every scene time up to the end lies inside a span.
  int16_t closing_time() const { return static_cast<int16_t>(scene_.scene_end_time + 1); }

  // Repeats the closing key to the end of the table.
  template <class Key>
  static void close_track(Key* keys, int n, const Key& closing) {
    for (int i = n; i < KEY_SLOTS; ++i) keys[i] = closing;
  }

  void read_position_track() {
    const int n = read_key_count();
    SceneModel& s = scene_;
    // Tracks of a node with no target are read into this scratch table, so their bytes are still
    // consumed.
    TrackKey scratch[KEY_SLOTS];
    TrackKey* keys = scratch;
    Vec3i none{};
    bool camera_axes = true;
    if (node_kind_ == 0) {
      keys = s.camera_keys;
      none = s.camera.eye;
    } else if (node_kind_ == 1) {
      keys = s.target_keys;
      none = s.camera.target;
    } else if (SceneObject* o = node_target()) {
      keys = o->position_keys;
      none = o->position;
      camera_axes = false;
    } else {
      camera_axes = false;  // a node that names no mesh drives nothing
    }
    for (int i = 0; i < n; ++i) {
      keys[i].time = read_key_time();
      keys[i].value = camera_axes ? read_camera_axes() : read_mesh_axes();
    }
    // The closing key repeats the last value, or the node's current value when there are no keys.
    close_track(keys, n, TrackKey{closing_time(), n ? keys[n - 1].value : none});
  }

  void read_rotation_track() {
    const int n = read_key_count();
    TrackKey scratch[KEY_SLOTS];
    SceneObject* o = node_target();
    TrackKey* keys = o ? o->rotation_keys : scratch;
    for (int i = 0; i < n; ++i) {
      keys[i].time = read_key_time();
      const float angle = read_float();
      const float ax = read_float(), ay = read_float(), az = read_float();
      // A key at time 0 is forced to no rotation; the others scale the axis by the angle.
      keys[i].value = keys[i].time == 0 ? Vec3i{0, 0, 0} : rotation_value(angle, ax, ay, az);
    }
    close_track(keys, n, TrackKey{closing_time(), n ? keys[n - 1].value : Vec3i{0, 0, 0}});
  }

  static Vec3i rotation_value(float angle, float ax, float ay, float az) {
    const double k = rotation_key_scale(angle);
    auto part = [k](float axis) {
      return float_to_int(static_cast<float>(static_cast<long double>(axis) * static_cast<long double>(k)));
    };
    // The axis maps to (-x, z, -y).
    return {-part(ax), part(az), -part(ay)};
  }

  void read_morph_track() {
    SceneObject* o = node_target();
    if (o) o->morphing = 1;
    const int n = read_key_count();
    MorphKey scratch[KEY_SLOTS];
    MorphKey* keys = o ? o->morph_keys : scratch;
    // A key naming no mesh takes the morphing object's own shape.
    const int16_t self = static_cast<int16_t>(o ? node_object_ : 0);
    for (int i = 0; i < n; ++i) {
      keys[i].time = read_key_time();
      const int found = find_object_by_name();
      keys[i].object = static_cast<int16_t>(found == NO_OBJECT ? self : found);
    }
    close_track(keys, n, MorphKey{closing_time(), n ? keys[n - 1].object : self});
  }

  // Faces must name vertices of their own mesh.
  void check_faces() {
    const SceneModel& s = scene_;
    for (int i = 0; i < s.object_count; ++i) {
      const SceneObject& o = s.objects[i];
      for (int k = 0; k < o.face_count; ++k) {
        const Face& f = o.faces[k];
        if (f.a >= o.vertex_count || f.b >= o.vertex_count || f.c >= o.vertex_count) bad("face hors limites");
      }
    }
  }

  // The caller's string must outlive the Reader, which read_scene_3ds uses only as a temporary.
  const std::string& name_;
  SceneModel& scene_;
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  size_t limit_ = 0;
  // Starts at 2, so tracks before any node header take the mesh path.
  int node_kind_ = 2;
  int node_object_ = 0;
};

}  // namespace

Failure read_scene_3ds(std::vector<uint8_t> data, const std::string& name, SceneModel& scene) {
  // The data is moved into the Reader, which owns it until load returns.
  return Reader(name, scene, std::move(data)).load();
}

}  // namespace tk
