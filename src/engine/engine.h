// The engine's state while it runs, in one place: the platform, the
// options, the scene, the per-scene memory, the scene player's values, the
// renderer's fill state and draw list, and the special modes.  The show's
// own state lies above, in the Context that holds all of this.
#pragma once

#include <cstdint>

#include "display/scene_modes_state.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/player_state.h"
#include "platform/platform.h"
#include "render/draw_list.h"
#include "render/fill_state.h"
#include "scene/model.h"

namespace tk {

struct Engine {
  explicit Engine(Platform& platform);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Platform& platform;
  uint8_t* current_palette = nullptr;  // the palette decodes fill and uploads send
  EngineOptions options;
  SceneModel scene;
  EngineMemory mem;
  PlayerState player;
  FillState fill;
  DrawList draw;
  SpecialState special;
};

// printf to the text screen; the text is CP437.
void print(Engine& engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tk
