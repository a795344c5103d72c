// Everything the program keeps while it runs, in one place: the platform,
// the engine's options, scene, memory and renderer state, the special modes,
// the show and the music.  Each test builds a fresh one.
#pragma once

#include <cstdint>

#include "display/scene_modes_state.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "platform/platform.h"
#include "render/draw_list.h"
#include "render/fill_state.h"
#include "scene/model.h"
#include "sequencer/music/music.h"
#include "sequencer/player_state.h"
#include "sequencer/sequencer_state.h"

namespace tk {

struct Context {
  explicit Context(Platform& platform);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  Platform& platform;
  uint8_t* current_palette = nullptr;  // the palette decodes fill and uploads send
  EngineOptions options;
  SceneModel scene;
  EngineMemory mem;
  PlayerState player;
  FillState fill;
  DrawList draw;
  SpecialState special;
  Sequencer seq;
  MusicState music;
};

// printf to the text screen; the text is CP437.
void print(Context& ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace tk
