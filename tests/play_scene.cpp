/*
 * Writes the play scene into the current folder: grey-palette PCX pictures, twenty-two flat
 * numbered pictures, and a 3DS scene built from s3d meshes, each written with write_bytes. The
 * scene holds eleven squares whose material names have chosen byte sums, a smoke square, a morph
 * target kept hidden and a camera that moves over the scene's forty frames.
 */
#include "play_scene.h"

#include <cmath>

#include "support.h"

namespace tk::test {

std::string material_of_sum(int sum) { return s3d::material_with_sum(sum); }

void write_play_scene() {
  const auto palette = grey_palette();
  std::vector<uint8_t> texture(256 * 1024);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>((i * 7 + i / 256) & 0xFF);
  write_bytes("map.pcx", pcx(256, 1024, texture, palette));
  std::vector<uint8_t> wide(640 * 400);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint8_t>(i % 640 / 3);
  write_bytes("bg640.pcx", pcx(640, 400, wide, palette));
  std::vector<uint8_t> x(64000), y(64000), logo(64000, 0), sprite(256 * 16);
  for (int i = 0; i < 64000; ++i) {
    // x runs from 0 to 254 across the 320 columns and y from 0 to 180 down the 200 rows.
    x[i] = static_cast<uint8_t>(i % 320 * 254 / 319);
    y[i] = static_cast<uint8_t>(i / 320 * 180 / 199);
    if (i % 320 < 40 && i / 320 < 30) logo[i] = 9;
  }
  for (size_t i = 0; i < sprite.size(); ++i) sprite[i] = static_cast<uint8_t>(i % 16 * 16);
  write_bytes("x.pcx", pcx(320, 200, x, palette));
  write_bytes("y.pcx", pcx(320, 200, y, palette));
  write_bytes("logo.pcx", pcx(320, 200, logo, palette));
  write_bytes("spot.pcx", pcx(320, 200, x, palette));
  write_bytes("bg320.pcx", pcx(320, 200, y, palette));
  write_bytes("sprfume.pcx", pcx(256, 16, sprite, palette));
  for (int j = 0; j < 22; ++j) {
    char name[] = "00000.zol";
    // Digits three and four take j, so j = 21 gives 00021.zol.
    name[3] = static_cast<char>('0' + j / 10);
    name[4] = static_cast<char>('0' + j % 10);
    write_bytes(name, flat_pcx(320, 200, static_cast<uint8_t>(j + 1), palette));
  }

  std::vector<s3d::Mesh> meshes;
  // Byte sums that the reader's material cases map to render modes 0 to 10 in order, so object i
  // uses mode i.
  const int modes[] = {299, 380, 1181, 295, 272, 764, 430, 850, 853, 238, 362};
  for (int i = 0; i < 11; ++i) {
    s3d::Mesh m = square("o" + std::to_string(i), 60, 0, material_of_sum(modes[i]));
    m.translation = {static_cast<float>(i % 4 * 70 - 100), static_cast<float>(i * 10), static_cast<float>(i / 4 * 60 - 60)};
    // The translation is also added to each vertex, so the vertices are stored already moved.
    for (auto& v : m.vertices) {
      v[0] += m.translation[0];
      v[1] += m.translation[1];
      v[2] += m.translation[2];
    }
    m.colour = i == 4 ? 0 : i == 6 ? 2 : 3 + i;
    meshes.push_back(m);
  }
  s3d::Mesh smoke = square("fume", 10, 0, material_of_sum(370));
  smoke.vertices.resize(12, {0, 0, 0});
  meshes.push_back(smoke);
  s3d::Mesh target = square("shape", 120, 30);
  meshes.push_back(target);
  s3d::Scene s = scene_of(meshes, 40);
  // o0 takes the shape of the target at key time 20 and its own again at 40.
  s.nodes[0].morphs = {{0, "o0"}, {20, "shape"}, {40, "o0"}};
  s.nodes[1].rotations = {{0, 0, {0, 0, 1}}, {40, 1.5f, {0, 0, 1}}};
  s.nodes[13].flags = 0x4800;  // the morph target stays hidden
  for (s3d::Node& n : s.nodes)
    if (n.kind == s3d::NodeKind::Camera) n.positions = {{0, {0, -400, 40}}, {40, {120, -300, 90}}};
  write_bytes("s.3ds", s3d::write(s));
}

}  // namespace tk::test
