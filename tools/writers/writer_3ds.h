// Writes 3D Studio scenes in the standard chunk layout: meshes with their
// first material group, matrix and colour, a camera, material definitions,
// and a keyframer with object, camera and target nodes.  Keys carry no
// spline values.  Coordinates are in the file's axes (Z up).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tk::s3d {

using Float3 = std::array<float, 3>;

struct Mesh {
  std::string name;
  std::vector<Float3> vertices;
  std::vector<std::array<uint16_t, 3>> faces;
  std::string material;  // empty: no material group
  Float3 translation{0, 0, 0};
  int colour = -1;       // mesh colour byte, -1 for none
};

struct Key {
  uint32_t frame;
  Float3 value;
};

struct RotationKey {
  uint32_t frame;
  float angle;  // radians
  Float3 axis;
};

struct MorphKey {
  uint32_t frame;
  std::string target;
};

enum class NodeKind { Object, Camera, Target };

struct Node {
  NodeKind kind = NodeKind::Object;
  std::string name;
  uint16_t flags = 0x4000;  // 0x48xx or 0x4Axx in the high byte hides the object
  std::vector<Key> positions;
  std::vector<RotationKey> rotations;
  std::vector<MorphKey> morphs;
};

struct Scene {
  std::vector<Mesh> meshes;
  bool camera = true;
  std::string camera_name = "Camera01";
  Float3 eye{0, -100, 0};
  Float3 target{0, 0, 0};
  bool keyframer = true;
  uint32_t first_frame = 0;
  uint32_t last_frame = 100;
  std::vector<Node> nodes;
};

std::vector<uint8_t> write(const Scene& scene);

// Appends the keyframer's camera and target nodes, standing still at the
// scene's eye and target.
void add_still_camera(Scene& scene);

// A material name whose bytes add up to the sum (at least 108): the
// engine chooses a mesh's drawing method from that sum.
std::string material_with_sum(int sum);

}  // namespace tk::s3d
