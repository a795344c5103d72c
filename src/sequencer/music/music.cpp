/*
 * Fronts MusicPlayer for the rest of the program. Calls go in order: music_init makes the player,
 * music_setup chooses the output, music_load reads the module and opens the device, then a start
 * function plays it. Failures are recorded in music_error as the MUSIC_ codes rather than
 * returned. Start functions refuse a null module. The position readers give 0 while there is no
 * player.
 */
#include "sequencer/music/music.h"

#include <cstdio>

#include "data/archive.h"
#include "sequencer/context.h"
#include "sequencer/music/music_player.h"
#include "sequencer/music/setup_screen.h"

namespace tk {

// Holds only the file name; the module data lives in the player, which is why music_free also
// releases the player's module.
struct MusicModule {
  std::string file;
};

MusicState::MusicState() = default;
MusicState::~MusicState() = default;

// Replaces any existing player; the old one stops, releases its module and frees its context as it
// is destroyed.
void music_init(Context& ctx) {
  MusicState& m = ctx.music;
  m.music_error = 0;
  m.player = std::make_unique<MusicPlayer>();
}

// The virtual clock takes precedence over a preset. on_chosen is called only when the screen was
// actually answered, not when choose_output falls back to defaults without a terminal.
void music_setup(Context& ctx) {
  MusicState& m = ctx.music;
  m.music_error = 0;
  if (ctx.platform.virtual_time()) {
    // The virtual clock drives the music; the mixing rate is the caller's.
    m.output.device = AUDIO_DEFAULT_DEVICE;
    m.music_device_name = "virtual clock";
    return;
  }
  if (m.preset) return;
  bool asked = false;
  if (!choose_output(ctx.platform, m.output, m.music_device_name, &asked)) {
    m.music_error = MUSIC_ABANDONED;
    return;
  }
  if (asked && m.on_chosen) m.on_chosen();
}

// The player is created here if music_init was not called first. The regular-file check separates
// a missing file from an unreadable module. Only a failure to start the player is fatal; a failed
// device is replaced by silent output, and music_error is reset to 0. The caller owns the returned
// module and frees it with music_free.
MusicModule* music_load(Context& ctx, const char* file_name) {
  MusicState& m = ctx.music;
  if (!m.player) music_init(ctx);
  if (!open_regular(file_name)) {
    m.music_error = MUSIC_NO_FILE;
    return nullptr;
  }
  std::string error;
  if (!m.player->load(file_name, error)) {
    m.music_error = MUSIC_BAD_MODULE;
    return nullptr;
  }
  m.player->set_heard_delay(m.heard_delay_ms);
  // The device is opened now, while the screen is still text, so that a
  // failure is reported before the show starts; the music then runs
  // silently and keeps its time.
  if (!m.player->open(ctx.platform, m.output, error)) {
    if (error == "player") {
      m.music_error = MUSIC_NO_PLAYER;
      return nullptr;
    }
    print(ctx, "Sound output failed (%s): the music plays silently.\n", error.c_str());
    m.music_device_name = "no sound";
  }
  m.music_error = 0;
  return new MusicModule{file_name};
}

// Returns -1 when there is no module or no player, or when the player cannot start, for example
// because it was never opened.
int music_start(Context& ctx, MusicModule* module) {
  if (!module || !ctx.music.player) return -1;
  return ctx.music.player->start() ? 0 : -1;
}

int music_start_at(Context& ctx, MusicModule* module, int order, int row) {
  if (!module || !ctx.music.player) return -1;
  return ctx.music.player->start(order, row) ? 0 : -1;
}

int music_stop(Context& ctx) {
  if (ctx.music.player) ctx.music.player->stop();
  return 0;
}

// A null module is allowed; delete does nothing with it.
int music_free(Context& ctx, MusicModule* module) {
  if (ctx.music.player) ctx.music.player->release();
  delete module;
  return 0;
}

void music_print_error(Context& ctx, int32_t code) {
  switch (code) {
    case MUSIC_ABANDONED:
      print(ctx, "Sound set-up left: no output device was chosen.\n");
      break;
    case MUSIC_NO_FILE:
      print(ctx, "Music module not found: VUZUROZA.VI must lie in the current directory.\n");
      break;
    case MUSIC_BAD_MODULE:
      print(ctx, "The music module cannot be read: it is not a valid XM module.\n");
      break;
    case MUSIC_NO_PLAYER:
      print(ctx, "The music player cannot start at this mixing rate.\n");
      break;
    default:
      print(ctx, "Music error %i.\n", code);
      break;
  }
}

// Each reader calls heard() separately, so an order and a row read through two calls come from two
// different readings.
uint16_t song_order(Context& ctx) { return ctx.music.player ? ctx.music.player->heard().order : 0; }
uint16_t song_row(Context& ctx) { return ctx.music.player ? ctx.music.player->heard().row : 0; }
int song_loops(Context& ctx) { return ctx.music.player ? ctx.music.player->heard().loops : 0; }
bool music_playing(Context& ctx) { return ctx.music.player && ctx.music.player->playing(); }

}  // namespace tk
