// Shared test helpers: a fresh headless context, capture of the program's
// fatal ends, a private working folder, and small data fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "sequencer/context.h"
#include "writers/writer_3ds.h"

namespace tk::test {

struct Harness {
  explicit Harness(HeadlessPlatform::Settings settings = {});
  HeadlessPlatform platform;
  std::unique_ptr<Context> ctx;
  Context& operator*() { return *ctx; }
  Context* operator->() { return ctx.get(); }
  // Everything printed so far, as CP437 bytes.
  const std::string& output() const { return platform.text().transcript(); }
};

// Runs the body; the exit status of a fatal end, or -1 when it returned.
int status_of(const std::function<void()>& body);

// Makes a fresh folder the working directory for the test's lifetime.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A 6-bit palette of 64 greys repeated four times.
std::vector<uint8_t> grey_palette();
// A PCX file of the given pixels and 6-bit palette.
std::vector<uint8_t> pcx(int width, int height, const std::vector<uint8_t>& pixels,
                         const std::vector<uint8_t>& palette);
// A PCX whose every pixel is one value.
std::vector<uint8_t> flat_pcx(int width, int height, uint8_t value, const std::vector<uint8_t>& palette);
// An archive file of the named files.
void pack(const std::string& archive, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files);

// A square facing the default camera, two triangles, in the file's axes.
s3d::Mesh square(const std::string& name, float size, float y, const std::string& material = "");
// A scene of the meshes, each shown by an object node, lasting `frames`.
s3d::Scene scene_of(std::vector<s3d::Mesh> meshes, uint32_t frames = 30);

// Allocates what a scene set-up allocates, without reading any file.
void prepare_engine(Engine& engine);

}  // namespace tk::test
