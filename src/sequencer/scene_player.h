// The engine's entry point: sets a scene up, plays it against the clock
// until it ends or a key waits, then returns (demo mode) or ends the program
// with the run statistics.
#pragma once

namespace tk {

struct Context;

void run_scene(Context& ctx, int count, const char* const* arguments);

}  // namespace tk
