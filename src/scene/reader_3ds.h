// Reads the subset of the 3DS chunk format the engine uses: meshes, their
// first material, the camera and the keyframer tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/failure.h"
#include "scene/model.h"

namespace tk {

// Reads the scene from the file's bytes into the model's objects, camera
// and tracks; name is the file's, for the failure.  Not3ds without the
// main chunk, Bad3ds with its reason for a file that breaks a rule, Memory
// when arrays cannot be had or the object table is full.
Failure read_scene_3ds(std::vector<uint8_t> data, const std::string& name, SceneModel& scene);

// The name hash by which keyframer nodes find their mesh.
uint32_t name_hash(const char* name);
// The byte sum of a material name, which selects the render mode.
int16_t name_byte_sum(const char* name);

// A float to an integer by truncation toward zero; values beyond 32 bits
// saturate and NaN gives 0 instead of being undefined.
int32_t float_to_int(float f);
// A rotation key's angle in radians times 4096 / pi, with the same
// shortened pi as the tables, formed in extended precision.
double rotation_key_scale(float angle);

}  // namespace tk
