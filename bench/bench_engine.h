// An engine set up as a scene's set-up leaves it, with every texture page
// in place and a palette of its own, for the benchmarks.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/setup.h"
#include "platform/headless.h"

namespace tk::bench {

struct Engine {
  HeadlessPlatform platform;
  std::unique_ptr<tk::Engine> ctx = std::make_unique<tk::Engine>(platform);
  std::vector<uint8_t> palette = std::vector<uint8_t>(768);
  Engine() {
    init_engine_state(*ctx);
    uint8_t* tex = ctx->mem.texture_memory.get();
    for (int k = 0; k < 11; ++k) ctx->mem.texture_pages[k] = tex + k * 65536;
    ctx->mem.blur_table = ctx->mem.texture_pages[10];
    ctx->current_palette = palette.data();
  }
};

}  // namespace tk::bench
