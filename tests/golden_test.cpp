// What the program shows, kept in tests/golden: a small scene's picture,
// pixel for pixel and colour for colour, and the hash of every frame of the
// miniature show and of the engine options the show does not use.  A change
// meant to keep the pictures must leave all of them as they are.  Only when
// the pictures are meant to change, make them anew (and look at the PNG) with
//   THEKROVA_UPDATE_GOLDEN=1 build/bin/golden_test
// and commit the new files with the change that explains them.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "mini_show.h"
#include "play_scene.h"
#include "png/png_io.h"
#include "record/hash_line.h"
#include "sequencer/demo.h"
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

// One line per shown frame in the recorder's format (thekrova-record
// --hashes): frame number, virtual time, step, and the hash of the frame
// and the palette.
class HashLines {
 public:
  void add(uint32_t time, int step, const uint8_t* screen, const uint8_t* palette) {
    text_ += record::hash_line(frame_++, time, step, screen, palette);
  }
  // A line of its own naming the run that follows, whose frames count from 0.
  void title(const std::string& name) {
    text_ += "# " + name + "\n";
    frame_ = 0;
  }
  const std::string& text() const { return text_; }

 private:
  uint64_t frame_ = 0;
  std::string text_;
};

// Compares the lines with the kept file and names the first that differs;
// true when the file was written instead.
bool matches_kept(const std::string& name, const std::string& lines) {
  const std::string path = std::string(GOLDEN_DIR) + "/" + name;
  if (std::getenv("THEKROVA_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << lines;
    return true;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_TRUE(in.is_open()) << path;
  std::istringstream a(kept.str()), b(lines);
  std::string was, now;
  for (int n = 1;; ++n) {
    const bool more_was = static_cast<bool>(std::getline(a, was));
    const bool more_now = static_cast<bool>(std::getline(b, now));
    if (!more_was && !more_now) break;
    if (more_was != more_now || was != now) {
      ADD_FAILURE() << path << " line " << n << "\n  kept: " << (more_was ? was : "(end)")
                    << "\n  now:  " << (more_now ? now : "(end)");
      break;
    }
  }
  return false;
}

TEST(Golden, MiniatureShowMatchesItsKeptHashes) {
  test::TempDir dir;
  test::write_mini_show();
  test::Harness h(HeadlessPlatform::Settings{35});
  h->music.output.rate = 8000;
  HashLines lines;
  h.platform.on_frame = [&](const uint8_t* screen, const uint8_t* palette) {
    lines.add(h.platform.clock(), h->seq.step, screen, palette);
  };
  ASSERT_EQ(test::status_of([&] { demo_main(*h); }), 0);
  ASSERT_GT(lines.text().size(), 0u);
  if (matches_kept("mini_show.hashes", lines.text())) GTEST_SKIP() << "wrote mini_show.hashes";
}

TEST(Golden, EngineOptionsMatchTheirKeptHashes) {
  test::TempDir dir;
  test::write_play_scene();
  struct Case {
    const char* name;
    std::vector<const char*> words;
    uint32_t key_at;
  };
  const Case cases[] = {
      {"plain", {}, 0},
      {"loupe", {"/loupe", "x.pcx", "y.pcx"}, 0},
      {"precalc", {"/precalc", "25"}, 0},
      {"precalc_b2_f2", {"/precalc", "10", "/b2", "/f2", "bg640.pcx"}, 0},
      {"b1", {"/b1", "6"}, 0},
      {"f1_trans", {"/f1", "bg320.pcx", "/trans", "10", "40", "20"}, 0},
      {"loop_until_a_key", {"/loop"}, 900},
      {"creeinfo_then_info", {"/creeinfo", "s.inf"}, 0},
      {"info", {"/info", "s.inf"}, 0},
  };
  HashLines lines;
  for (const Case& c : cases) {
    test::Harness h(HeadlessPlatform::Settings{20});
    lines.title(c.name);
    h.platform.on_frame = [&](const uint8_t* screen, const uint8_t* palette) {
      lines.add(h.platform.clock(), 1, screen, palette);
    };
    if (c.key_at) h.platform.press_key_at(c.key_at);
    std::vector<const char*> argv = {"falgor", "s.3ds", "map.pcx"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    argv.push_back(nullptr);
    EXPECT_EQ(test::status_of([&] { run_scene(*h, static_cast<int>(argv.size()) - 1, argv.data()); }), 0)
        << c.name << h.output();
  }
  if (matches_kept("engine_options.hashes", lines.text())) GTEST_SKIP() << "wrote engine_options.hashes";
}

}  // namespace
}  // namespace tk
