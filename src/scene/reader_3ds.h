// Reads the subset of the 3DS chunk format the engine uses: meshes, their
// first material, the camera and the keyframer tracks.
#pragma once

#include <cstdint>

namespace tk {

struct Context;

void load_scene_3ds(Context& ctx);

// The name hash by which keyframer nodes find their mesh.
uint32_t name_hash(const char* name);
// The byte sum of a material name, which selects the render mode.
int16_t name_byte_sum(const char* name);

}  // namespace tk
