/*
 * Implements the shared test helpers: a harness that builds a headless platform and then a Context
 * over it, a runner that turns a thrown ProgramExit into its status, a scratch working folder, and
 * builders for byte files, grey PCX images, archives and small 3D scenes. Harness declares
 * platform before ctx, so the platform is built first and the Context is given a live platform.
 * TempDir changes the process-wide working directory, so every relative path a test uses lands in
 * the scratch folder until the destructor restores the old one.
 */
#include "support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/pcx_writer.h"
#include "core/program_exit.h"
#include "engine/setup.h"
#include "writers/xm_writer.h"
#include "dovove/library.h"

namespace tk::test {

Harness::Harness(HeadlessPlatform::Settings settings)
    : platform(settings), ctx(std::make_unique<Context>(platform)) {}

// Only ProgramExit is caught; any other exception leaves the test. -1 marks a body that returned
// instead of ending the program.
int status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

TempDir::TempDir() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array.
  char pattern[] = "/tmp/thekrova-test-XXXXXX";
  path_ = mkdtemp(pattern);
  // The old directory is saved before switching, so the destructor can return to it.
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The test leaves the folder before it is removed; the error_code overload keeps a failed
  // removal from throwing out of the destructor.
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A fatal assertion here returns only from this helper, so the calling test keeps running after
  // a failed write.
  ASSERT_TRUE(write_file(path, bytes)) << path;
}

std::vector<uint8_t> grey_palette() {
  std::vector<uint8_t> p(768);
  // i & 63 keeps each level in the 6-bit range: index 70 becomes grey 6, so levels 0 to 63 repeat
  // four times over the 256 entries.
  for (int i = 0; i < 256; ++i) p[i * 3] = p[i * 3 + 1] = p[i * 3 + 2] = static_cast<uint8_t>(i & 63);
  return p;
}

std::vector<uint8_t> pcx(int width, int height, const std::vector<uint8_t>& pixels,
                         const std::vector<uint8_t>& palette) {
  return encode_pcx_6bit(pixels.data(), width, height, palette.data());
}

std::vector<uint8_t> flat_pcx(int width, int height, uint8_t value, const std::vector<uint8_t>& palette) {
  // The size_t cast comes before the multiplication, so the pixel count is not computed in int.
  return pcx(width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, value), palette);
}

void pack(const std::string& archive, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
  std::vector<dovove::Input> inputs;
  for (const auto& [name, bytes] : files) inputs.push_back({name, bytes});
  std::string error;
  const std::vector<uint8_t> bytes = dovove::build(inputs, error);
  // An empty result means the build failed; error then holds the reason and nothing is written.
  ASSERT_FALSE(bytes.empty()) << error;
  write_bytes(archive, bytes);
}

s3d::Mesh square(const std::string& name, float size, float y, const std::string& material) {
  s3d::Mesh m;
  m.name = name;
  const float h = size / 2;
  // Front faces for the camera on the file's -Y axis looking at +Y.
  m.vertices = {{-h, y, h}, {h, y, h}, {h, y, -h}, {-h, y, -h}};
  m.faces = {{0, 2, 1}, {0, 3, 2}};
  m.material = material;
  return m;
}

s3d::Scene scene_of(std::vector<s3d::Mesh> meshes, uint32_t frames) {
  s3d::Scene s;
  s.last_frame = frames;
  s.eye = {0, -200, 0};
  s.target = {0, 0, 0};
  for (const s3d::Mesh& m : meshes) {
    s3d::Node n;
    n.name = m.name;
    // A single key at frame 0 holds each node at its mesh's translation for the whole scene.
    n.positions = {{0, m.translation}};
    s.nodes.push_back(n);
  }
  s3d::add_still_camera(s);
  // The meshes are moved in last, because the loop above still reads their names and translations.
  s.meshes = std::move(meshes);
  return s;
}

void prepare_engine(Engine& engine) { init_engine_state(engine); }

}  // namespace tk::test
