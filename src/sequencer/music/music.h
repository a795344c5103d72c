// The music component: XM replay through libxmp, heard through the
// platform's audio output.  The show reads the order and row that the
// listener hears, not the ones mixed ahead.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace tk {

struct Context;
class MusicPlayer;

// A loaded module.
struct MusicModule;

struct MusicState {
  MusicState();
  ~MusicState();
  int32_t music_error = 0;
  std::string music_device_name;
  AudioRequest output;          // chosen on the setup screen
  std::unique_ptr<MusicPlayer> player;
  // Answers given beforehand (remembered, or no sound asked for): the
  // setup screen is not shown and `output` is used as it stands.
  bool preset = false;
  // Told when the setup screen has been answered.
  std::function<void()> on_chosen;
  // Milliseconds by which the position read lags the position reported,
  // for sound systems that hold the sound longer.
  int heard_delay_ms = 0;
};

// Error codes of the component.
constexpr int32_t MUSIC_ABANDONED = 1;   // the setup screen was left
constexpr int32_t MUSIC_NO_FILE = 2;     // the module file cannot be read
constexpr int32_t MUSIC_BAD_MODULE = 3;  // the file is not a playable module
constexpr int32_t MUSIC_NO_PLAYER = 4;   // the player cannot start

void music_init(Context& ctx);
void music_setup(Context& ctx);
MusicModule* music_load(Context& ctx, const char* file_name);
int music_start(Context& ctx, MusicModule* module);
// Starts playing from an order and a row (counted from 0) instead of the
// module's start: for a show begun at a later step.
int music_start_at(Context& ctx, MusicModule* module, int order, int row);
int music_stop(Context& ctx);
int music_free(Context& ctx, MusicModule* module);
void music_print_error(Context& ctx, int32_t code);

// The position being heard: order from 0, row plus 1; both 0 before playing.
uint16_t song_order(Context& ctx);
uint16_t song_row(Context& ctx);
// How often the module has run past its last order since it started.
int song_loops(Context& ctx);
// True while a module is playing.
bool music_playing(Context& ctx);

}  // namespace tk
