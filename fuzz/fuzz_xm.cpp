// The music path as far as our code goes: the module loaded, started and
// followed for two virtual seconds on the headless platform, positions read
// as the show's waits read them.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz_support.h"
#include "platform/headless.h"
#include "sequencer/context.h"
#include "sequencer/music/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::fuzz::enter_fixture();
  tk::fuzz::write("m.xm", data, size);
  tk::HeadlessPlatform platform;
  auto ctx = std::make_unique<tk::Context>(platform);
  ctx->music.output.rate = 8000;
  tk::music_init(*ctx);
  tk::music_setup(*ctx);
  tk::MusicModule* module = tk::music_load(*ctx, "m.xm");
  if (module) {
    tk::music_start(*ctx, module);
    for (int i = 0; i < 200 && tk::music_playing(*ctx); ++i) {
      platform.idle();
      (void)tk::song_order(*ctx);
      (void)tk::song_row(*ctx);
    }
    tk::music_stop(*ctx);
    tk::music_free(*ctx, module);
  }
  return 0;
}
