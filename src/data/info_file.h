// The scene information file: normals and colour tables saved by one run
// and read by later ones, as a raw little-endian concatenation.  The
// tables are written and read when given, skipped when null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/failure.h"
#include "scene/model.h"

namespace tk {

constexpr size_t INFO_TABLE_BYTES = 65536;

// Writes the scene's normals, then the transparency and blur tables.
// NotWritten when the file cannot be created or written whole.
Failure save_info_file(const std::string& path, const SceneModel& scene, const uint8_t* transparency,
                        const uint8_t* blur);

// Takes the normals and tables back from a file's bytes.  The file
// records nothing of its scene: one too short for it is refused
// (InfoTooShort) rather than read past its end.
Failure parse_info_file(const std::string& name, const uint8_t* data, size_t size, SceneModel& scene,
                       uint8_t* transparency, uint8_t* blur);

}  // namespace tk
