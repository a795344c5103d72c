// Everything the program keeps while it runs: the engine's state and, on
// top of it, the show's own (its frame, argument slots and greeting) and
// the music's.  The whole program flows take it: the show, the scene
// player and the tools; the engine and the layers below take only their
// parts.  Each test builds a fresh one.
#pragma once

#include "engine/engine.h"
#include "sequencer/music/music.h"
#include "sequencer/sequencer_state.h"

namespace tk {

struct Context : Engine {
  explicit Context(Platform& platform);
  ~Context();

  Sequencer seq;
  MusicState music;
};

}  // namespace tk
