/*
 * Serialises a Scene into 3D Studio chunk bytes. Each chunk is a 16-bit id and a 32-bit length
 * that covers its own six-byte header, and child chunks nest inside it. Out records where a chunk
 * starts and patches in its length once everything inside it has been appended, so every begin
 * needs a matching end, and inner chunks must end before their parent. write lays out the editor
 * part (materials, meshes, camera) and then the keyframer part, with mesh, material and node
 * producing the pieces.
 */
#include "writer_3ds.h"

#include <cstring>
#include <set>

#include "byte_writer.h"

namespace tk::s3d {
namespace {

// Chunks whose length is filled in when they end.
class Out : public ByteWriter {
 public:
  // Returns the chunk's offset for end; the length stays zero until end patches it.
  size_t begin(uint16_t id) {
    const size_t at = bytes.size();
    u16(id);
    u32(0);
    return at;
  }
  // The length runs from the id to the current end, so a chunk holding only a u16 is 8 bytes long;
  // it is written little-endian at offset +2.
  void end(size_t at) {
    const uint32_t length = static_cast<uint32_t>(bytes.size() - at);
    for (int i = 0; i < 4; ++i) bytes[at + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  void f3(const Float3& v) {
    for (float f : v) f32(f);
  }
};

void mesh(Out& o, const Mesh& m) {
  const size_t object = o.begin(0x4000);
  o.name(m.name);
  const size_t tri = o.begin(0x4100);
  const size_t verts = o.begin(0x4110);
  o.u16(static_cast<int>(m.vertices.size()));
  for (const Float3& v : m.vertices) o.f3(v);
  o.end(verts);
  const size_t faces = o.begin(0x4120);
  o.u16(static_cast<int>(m.faces.size()));
  for (const auto& f : m.faces) {
    o.u16(f[0]);
    o.u16(f[1]);
    o.u16(f[2]);
    o.u16(7);  // all three edges visible
  }
  // The group lists every face, so a mesh has at most one material covering all of its faces. The
  // group sits inside the face chunk, so it must end before faces does.
  if (!m.material.empty()) {
    const size_t group = o.begin(0x4130);
    o.name(m.material);
    o.u16(static_cast<int>(m.faces.size()));
    for (size_t i = 0; i < m.faces.size(); ++i) o.u16(static_cast<int>(i));
    o.end(group);
  }
  o.end(faces);
  // The rotation part is always the identity, so only the translation places the mesh.
  const size_t matrix = o.begin(0x4160);
  o.f3({1, 0, 0});
  o.f3({0, 1, 0});
  o.f3({0, 0, 1});
  o.f3(m.translation);
  o.end(matrix);
  if (m.colour >= 0) {
    const size_t colour = o.begin(0x4165);
    o.u8(m.colour);
    o.end(colour);
  }
  o.end(tri);
  o.end(object);
}

void material(Out& o, const std::string& name, int index) {
  const size_t mat = o.begin(0xAFFF);
  const size_t n = o.begin(0xA000);
  o.name(name);
  o.end(n);
  const size_t diffuse = o.begin(0xA020);
  const size_t rgb = o.begin(0x0011);
  // Colours follow the material's order. Index 1 gives 64+37=101, 64+71=135 and 64+113=177; the
  // modulo keeps each byte in 64..255.
  o.u8(64 + index * 37 % 192);
  o.u8(64 + index * 71 % 192);
  o.u8(64 + index * 113 % 192);
  o.end(rgb);
  o.end(diffuse);
  o.end(mat);
}

// Every track header has zero flags and two zero words before the key count.
void track_header(Out& o, size_t count) {
  o.u16(0);
  o.u32(0);
  o.u32(0);
  o.u32(static_cast<uint32_t>(count));
}

void node(Out& o, const Node& n, int id) {
  // Parent is always none, so every node is top-level. Only its id and name tie it to its object
  // or camera.
  const uint16_t kind = n.kind == NodeKind::Object ? 0xB002 : n.kind == NodeKind::Camera ? 0xB003 : 0xB004;
  const size_t chunk = o.begin(kind);
  const size_t node_id = o.begin(0xB030);
  o.u16(id);
  o.end(node_id);
  const size_t header = o.begin(0xB010);
  o.name(n.name);
  o.u16(n.flags);
  o.u16(0);
  o.u16(0xFFFF);  // no parent
  o.end(header);
  if (n.kind == NodeKind::Object) {
    // Only object nodes get a pivot, and it is always the origin.
    const size_t pivot = o.begin(0xB013);
    o.f3({0, 0, 0});
    o.end(pivot);
  }
  if (!n.positions.empty()) {
    const size_t t = o.begin(0xB020);
    track_header(o, n.positions.size());
    for (const Key& k : n.positions) {
      o.u32(k.frame);
      // A zero u16 after each frame marks a key with no spline values.
      o.u16(0);
      o.f3(k.value);
    }
    o.end(t);
  }
  if (!n.rotations.empty()) {
    const size_t t = o.begin(0xB021);
    track_header(o, n.rotations.size());
    for (const RotationKey& k : n.rotations) {
      o.u32(k.frame);
      o.u16(0);
      o.f32(k.angle);
      o.f3(k.axis);
    }
    o.end(t);
  }
  if (!n.morphs.empty()) {
    const size_t t = o.begin(0xB026);
    track_header(o, n.morphs.size());
    for (const MorphKey& k : n.morphs) {
      o.u32(k.frame);
      o.u16(0);
      o.name(k.target);
    }
    o.end(t);
  }
  o.end(chunk);
}

}  // namespace

// Both nodes take the camera's name and a single key at frame 0. This matches the camera object
// that write puts in the editor when scene.camera is set.
void add_still_camera(Scene& scene) {
  Node eye, target;
  eye.kind = NodeKind::Camera;
  target.kind = NodeKind::Target;
  eye.name = target.name = scene.camera_name;
  eye.positions = {{0, scene.eye}};
  target.positions = {{0, scene.target}};
  scene.nodes.push_back(eye);
  scene.nodes.push_back(target);
}

// Each 'z' adds 122 while the rest exceeds 170, then the last two bytes make up the remainder. For
// example, 300 gives "zz", byte 8 and '0', since 122+122+8+48 = 300; 108 gives byte 60 and then
// '0'.
std::string material_with_sum(int sum) {
  std::string s;
  while (sum > 170) {
    s.push_back('z');
    sum -= 122;
  }
  s.push_back(static_cast<char>(sum - 48));
  s.push_back('0');
  return s;
}

std::vector<uint8_t> write(const Scene& s) {
  Out o;
  const size_t main = o.begin(0x4D4D);
  const size_t version = o.begin(0x0002);
  o.u32(3);
  o.end(version);
  const size_t editor = o.begin(0x3D3D);
  const size_t mesh_version = o.begin(0x3D3E);
  o.u32(3);
  o.end(mesh_version);
  std::set<std::string> materials;
  int index = 0;
  // Each distinct name is written once, in the order meshes first use it, so index counts names
  // rather than meshes.
  for (const Mesh& m : s.meshes)
    if (!m.material.empty() && materials.insert(m.material).second) material(o, m.material, index++);
  const size_t scale = o.begin(0x0100);
  o.f32(1.0f);
  o.end(scale);
  for (const Mesh& m : s.meshes) mesh(o, m);
  if (s.camera) {
    const size_t object = o.begin(0x4000);
    o.name(s.camera_name);
    const size_t cam = o.begin(0x4700);
    o.f3(s.eye);
    o.f3(s.target);
    o.f32(0);
    o.f32(50);
    o.end(cam);
    o.end(object);
  }
  o.end(editor);
  if (s.keyframer) {
    const size_t kf = o.begin(0xB000);
    const size_t header = o.begin(0xB00A);
    o.u16(5);
    o.name("MAXSCENE");
    o.u32(s.last_frame);
    o.end(header);
    const size_t frames = o.begin(0xB008);
    o.u32(s.first_frame);
    o.u32(s.last_frame);
    o.end(frames);
    const size_t current = o.begin(0xB009);
    o.u32(s.first_frame);
    o.end(current);
    int id = 0;
    // Node ids are positions in scene.nodes, counting from 0.
    for (const Node& n : s.nodes) node(o, n, id++);
    o.end(kf);
  }
  o.end(main);
  return o.bytes;
}

}  // namespace tk::s3d
