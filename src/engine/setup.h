// Turns an argument list into a scene ready to play, and gives its memory
// back afterwards.
#pragma once

#include "engine/options.h"

namespace tk {

struct Context;

void setup_scene(Context& ctx, const ArgList& args);
void init_engine_state(Context& ctx);
void release_scene(Context& ctx);

}  // namespace tk
