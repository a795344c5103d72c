// Turns an argument list into a scene ready to play, and gives its memory
// back afterwards.
#pragma once

#include "engine/options.h"

namespace tk {

struct Engine;

void setup_scene(Engine& engine, const ArgList& args);
void init_engine_state(Engine& engine);
void release_scene(Engine& engine);

}  // namespace tk
