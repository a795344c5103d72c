// The show's 3D scenes.  Each is built for the length it is given, in
// keyframer frames of a tenth of a second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/writer_3ds.h"

namespace tk::showgen {

struct SceneFile {
  std::string name;
  s3d::Scene scene;
};

// Lengths by scene file name, in frames.
struct SceneLengths {
  uint32_t of(const std::string& name) const;
  std::vector<std::pair<std::string, uint32_t>> frames;
};

std::vector<SceneFile> build_scenes(const SceneLengths& lengths);

}  // namespace tk::showgen
