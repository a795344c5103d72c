/*
 * Builds the working folder the fuzz targets share, once per process. It holds PCX pictures drawn
 * from small pixel functions and a 3DS scene of two keyframed squares. It also plays one scene on
 * the headless platform and returns ProgramExit's status instead of letting it propagate. A target
 * calls enter_fixture first, writes its input beside the fixture files, then passes words naming
 * them to play.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/program_exit.h"
#include "data/pcx_writer.h"
#include "platform/headless.h"
#include "sequencer/context.h"
#include "sequencer/scene_player.h"
#include "writers/writer_3ds.h"

namespace tk::fuzz {
namespace {

std::vector<uint8_t> grey_rgb6() {
  std::vector<uint8_t> p(768);
  // Entry e gets e & 63 in each of its three components.
  for (int i = 0; i < 768; ++i) p[i] = static_cast<uint8_t>((i / 3) & 63);
  return p;
}

void picture(const std::string& name, int width, int height, uint8_t (*pixel)(int x, int y)) {
  // The size_t cast keeps width * height from being computed in int.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel(x, y);
  const std::vector<uint8_t> rgb6 = grey_rgb6();
  write_file(name, encode_pcx_6bit(pixels.data(), width, height, rgb6.data()));
}

s3d::Mesh square(const std::string& name, float size, float y) {
  s3d::Mesh m;
  m.name = name;
  const float h = size / 2;
  m.vertices = {{-h, y, h}, {h, y, h}, {h, y, -h}, {-h, y, -h}};
  // Two triangles over the four corners, split along the diagonal from corner 0 to corner 2.
  m.faces = {{0, 2, 1}, {0, 3, 2}};
  return m;
}

}  // namespace

void enter_fixture() {
  static bool entered = false;
  // Later calls return here, so the folder keeps both the fixture files and whatever earlier
  // inputs wrote.
  if (entered) return;
  entered = true;
  char folder[] = "/tmp/thekrova-fuzz-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; without the folder no target can run, so failure aborts.
  if (!::mkdtemp(folder) || ::chdir(folder) != 0) std::abort();
  picture("map.pcx", 256, 256, [](int x, int y) { return static_cast<uint8_t>(x ^ y); });
  // The x map spreads columns 0..319 over 0..254 and the y map spreads rows 0..199 over 0..180,
  // e.g. x 319 gives 254.
  picture("x.pcx", 320, 200, [](int x, int) { return static_cast<uint8_t>(x * 254 / 319); });
  picture("y.pcx", 320, 200, [](int, int y) { return static_cast<uint8_t>(y * 180 / 199); });
  picture("spot.pcx", 320, 200, [](int x, int y) { return static_cast<uint8_t>((x + y) & 255); });
  picture("logo.pcx", 320, 200, [](int x, int y) { return static_cast<uint8_t>(x < 40 && y < 30 ? 9 : 0); });
  picture("bg320.pcx", 320, 200, [](int x, int) { return static_cast<uint8_t>(x); });
  picture("bg640.pcx", 640, 400, [](int x, int y) { return static_cast<uint8_t>(x / 3 + y); });
  picture("sprfume.pcx", 256, 16, [](int x, int) { return static_cast<uint8_t>(x % 16 * 16); });
  s3d::Scene s;
  s.last_frame = 10;
  s.eye = {0, -200, 0};
  s.meshes = {square("a", 100, 0), square("b", 60, 30)};
  for (const s3d::Mesh& m : s.meshes) {
    s3d::Node n;
    n.name = m.name;
    // Each node moves from the origin at frame 0 to (20, 0, 10) at frame 10, the scene's last
    // frame, while turning by 1.0 about z.
    n.positions = {{0, {0, 0, 0}}, {10, {20, 0, 10}}};
    n.rotations = {{0, 0, {0, 0, 1}}, {10, 1.0f, {0, 0, 1}}};
    s.nodes.push_back(n);
  }
  s3d::add_still_camera(s);
  write_file("s.3ds", s3d::write(s));
}

void write(const std::string& name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) std::abort();
  // An empty input skips the write and leaves an empty file.
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

int play(const std::vector<std::string>& words, int fps, uint32_t key_at) {
  HeadlessPlatform::Settings settings;
  settings.fps = fps;
  HeadlessPlatform platform(settings);
  platform.press_key_at(key_at);
  auto ctx = std::make_unique<Context>(platform);
  std::vector<const char*> argv = {""};
  for (const std::string& w : words) argv.push_back(w.c_str());
  // As with main's argv, a null entry follows the words and is left out of the count.
  argv.push_back(nullptr);
  try {
    run_scene(*ctx, static_cast<int>(argv.size()) - 1, argv.data());
    return -1;
  } catch (const ProgramExit& e) {
    return e.status;  // a defined end of the program, not a finding
  }
}

}  // namespace tk::fuzz
