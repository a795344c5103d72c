/*
 * Holds the show's pauses and its end. wait_seconds counts whole seconds on the clock, and a key
 * pressed during it ends the show through demo_exit. wait_song_position polls the music player's
 * order and row until they reach a target. demo_exit never returns: it stops and frees the module,
 * switches to text mode, prints END_SCREEN and ends the program with status 0.
 */
#include "sequencer/waits.h"

#include "core/program_exit.h"
#include "display/vga.h"
#include "sequencer/context.h"
#include "sequencer/music/music.h"

namespace tk {

// demo_exit prints these lines one after another with "%s". Each line begins with its own newline,
// so the lines need no separator between them.
const char* const END_SCREEN[END_SCREEN_LINES] = {
    "\n                                                            ",
    "\n                             [ T H E K R O V A ]            ",
    "\n                                                            ",
    "\n                                                            ",
    "\n                          \311\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\273         ",
    "\n                          \272                       \272         ",
    "\n                          \272   Les Fous du Pixel   \272         ",
    "\n                          \272                       \272         ",
    "\n                          \310\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\315\274         ",
    "\n                                                            ",
    "\n                                                            ",
    "\n                             first presented at             ",
    "\n                         la Nuit des Codeurs \376 Lyon         ",
    "\n                                                            ",
    "\n                                                            ",
    "\n                               \304\304\304\304\304\304\304\304\304\304\304\304\304\304               ",
    "\n                                                            ",
    "\n                                                            ",
    "\n          Kovac      : moteur 3D     Mirla      : musique   ",
    "\n          Ondine     : graphismes    Zed        : objets 3D ",
    "\n          Pix        : portage C++                          ",
    "\n                                                            ",
    "\n          libxmp     : lecture des modules XM               ",
    "\n          SDL2       : fen\210tre, clavier et son              ",
    "\n                                                            ",
    "\n          contact : lesfousdupixel@thekrova.example         ",
    "\n                                                            ",
};

void wait_seconds(Context& ctx, int32_t seconds) {
  Platform& p = ctx.platform;
  uint32_t elapsed = 0;
  const uint32_t start = p.clock();
  // A count of zero or less returns at once, without looking for a key. For 2 seconds, the loop
  // runs until (clock - start) / 100 reaches 2, that is 200 ticks. The unsigned subtraction stays
  // right even if the clock wraps.
  while (static_cast<int64_t>(elapsed) < seconds) {
    if (p.key_waiting()) demo_exit(ctx);
    elapsed = (p.clock() - start) / 100u;
    // Idles only when another pass will follow, so the wait returns as soon as the count is
    // reached.
    if (static_cast<int64_t>(elapsed) < seconds) p.idle();
  }
}

void wait_song_position(Context& ctx, int32_t order, int32_t row) {
  // A module that runs past its last order and starts again before the
  // target is reached would keep this wait going for ever: the player's
  // loop counter (or its stopping) ends the wait there.
  const int loops = song_loops(ctx);
  // The loop count is captured on entry, so a stopped player or any restart of the song ends the
  // wait.
  auto gave_up = [&] { return !music_playing(ctx) || song_loops(ctx) != loops; };
  for (;;) {
    // Waits for the order first. Once the order is reached or passed, the row alone is compared
    // against the target.
    while (static_cast<int32_t>(song_order(ctx)) < order) {
      if (gave_up()) return;
      ctx.platform.idle();
    }
    if (static_cast<int32_t>(song_row(ctx)) >= row) return;
    if (gave_up()) return;
    ctx.platform.idle();
  }
}

void demo_exit(Context& ctx) {
  Platform& p = ctx.platform;
  // Consumes the key that ended the show, so it does not stay pending through the end screen.
  if (p.key_waiting()) p.read_key();
  music_stop(ctx);
  music_free(ctx, ctx.seq.module);
  // Cleared after music_free, so the sequencer keeps no pointer to the freed module.
  ctx.seq.module = nullptr;
  set_text_mode(p);
  for (const char* line : END_SCREEN) print(ctx, "%s", line);
  // Drops a key pressed while the screen was printed, before the program ends.
  if (p.key_waiting()) p.read_key();
  end_program(0);
}

}  // namespace tk
