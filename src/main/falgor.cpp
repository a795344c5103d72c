// The engine on its own: the command line is the engine's argument list,
// entry 1 the scene, entry 2 the mapping texture, then options.
#include <memory>

#include "main/run.h"
#include "platform/sdl_platform.h"
#include "sequencer/context.h"
#include "sequencer/scene_player.h"

int main(int argc, char** argv) {
  tk::SdlPlatform platform;
  auto ctx = std::make_unique<tk::Context>(platform);
  return tk::run_program(*ctx, [&] { tk::run_scene(*ctx, argc, argv); });
}
