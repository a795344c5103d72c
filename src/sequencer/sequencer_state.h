// The show's own state for the whole run: its frame, the 13 argument
// slots every scene's list is built from, the music module and the greeting
// picture buffer.
#pragma once

#include <functional>

#include "core/block.h"

namespace tk {

struct MusicModule;

constexpr int ARG_SLOTS = 13;
constexpr int ARG_SLOT_BYTES = 20;

struct Sequencer {
  Block frame;  // sequencer_frame
  char slots[ARG_SLOTS][ARG_SLOT_BYTES] = {};
  const char* slot_vector[ARG_SLOTS] = {};
  MusicModule* module = nullptr;
  Block greeting;
  int step = 0;  // the step being played, 1 to 25; 0 before the show
  // The step the show is seen from; the ones before it are played ahead.
  int start_step = 1;
  // Told when a step begins (the recorder labels its pictures with it).
  std::function<void(int step)> on_step;
};

}  // namespace tk
