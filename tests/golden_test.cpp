// A small scene drawn on the headless backend matches the picture kept in
// tests/golden, pixel for pixel and colour for colour.  To make the
// picture anew (and look at it), run with THEKROVA_UPDATE_GOLDEN=1.
#include <gtest/gtest.h>

#include <cstdlib>

#include "png/png_io.h"
#include "sequencer/scene_player.h"
#include "support.h"

namespace tk {
namespace {

std::string material(int sum) { return s3d::material_with_sum(sum); }

std::vector<uint8_t> ramp_palette() {
  std::vector<uint8_t> p(768);
  for (int i = 0; i < 256; ++i) {
    const int level = (i % 64);
    p[i * 3] = static_cast<uint8_t>(i < 64 ? level : i < 128 ? level / 2 : i < 192 ? 0 : level);
    p[i * 3 + 1] = static_cast<uint8_t>(i < 64 ? level : i < 128 ? level : i < 192 ? level / 3 : level / 2);
    p[i * 3 + 2] = static_cast<uint8_t>(i < 64 ? level : i < 128 ? 0 : i < 192 ? level : level / 4);
  }
  return p;
}

void write_scene() {
  std::vector<uint8_t> texture(256 * 256);
  for (int v = 0; v < 256; ++v)
    for (int u = 0; u < 256; ++u)
      texture[v * 256 + u] = static_cast<uint8_t>(((u / 32 + v / 32) & 1) ? 64 + u / 4 : 128 + v / 4);
  for (int u = 0; u < 256; u += 16) texture[u] = 0;  // keyed holes along the first row
  test::write_bytes("map.pcx", test::pcx(256, 256, texture, ramp_palette()));

  auto textured = test::square("tex", 120, 0, material(299));
  textured.translation = {-70, 0, 30};
  auto flat = test::square("flat", 80, 40, material(295));
  flat.translation = {80, 40, 40};
  flat.colour = 200;
  auto keyed = test::square("keyed", 90, -20, material(1181));
  keyed.translation = {60, -20, -50};
  auto blend = test::square("blend", 100, -60, material(853));
  blend.translation = {-40, -60, -40};
  for (auto* m : {&textured, &flat, &keyed, &blend})
    for (auto& v : m->vertices) {
      v[0] += m->translation[0];
      v[1] = m->translation[1];
      v[2] += m->translation[2];
    }
  s3d::Scene s = test::scene_of({textured, flat, keyed, blend}, 100);
  s.eye = {30, -300, 60};
  s.nodes[0].rotations = {{0, 0, {0, 0, 1}}, {50, 0.6f, {0, 0, 1}}};
  s.nodes[4].positions = {{0, {30, -300, 60}}, {100, {-30, -280, 20}}};
  test::write_bytes("s.3ds", s3d::write(s));
}

TEST(Golden, SmallSceneMatchesTheKeptPicture) {
  test::TempDir dir;
  write_scene();
  test::Harness h;
  std::vector<uint8_t> frame, palette;
  h.platform.on_frame = [&](const uint8_t* screen, const uint8_t* pal) {
    if (h.platform.frames_shown() == 20) {
      frame.assign(screen, screen + 64000);
      palette.assign(pal, pal + 768);
    }
  };
  const char* argv[] = {"falgor", "s.3ds", "map.pcx", "/demomode", nullptr};
  ASSERT_EQ(test::status_of([&] { run_scene(*h, 4, argv); }), -1);
  ASSERT_EQ(frame.size(), 64000u);
  const std::string path = std::string(GOLDEN_DIR) + "/render_modes.png";
  if (std::getenv("THEKROVA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(png::write_indexed(path, frame.data(), 320, 200, palette.data()));
    GTEST_SKIP() << "wrote " << path;
  }
  png::Indexed kept;
  ASSERT_TRUE(png::read_indexed(path, kept)) << path;
  ASSERT_EQ(kept.width, 320);
  EXPECT_EQ(kept.rgb6, palette);
  size_t differing = 0;
  for (size_t i = 0; i < 64000; ++i) differing += kept.pixels[i] != frame[i];
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace tk
