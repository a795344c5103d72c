// The show.  Its own command line is ignored; the data lie in the current
// directory.
#include <memory>

#include "main/run.h"
#include "platform/sdl_platform.h"
#include "sequencer/context.h"
#include "sequencer/demo.h"

int main() {
  tk::SdlPlatform platform;
  auto ctx = std::make_unique<tk::Context>(platform);
  return tk::run_program(*ctx, [&] { tk::demo_main(*ctx); });
}
