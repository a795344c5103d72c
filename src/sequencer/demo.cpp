/*
 * Runs the show by playing a fixed table of steps in order and running each step's after-actions
 * once the step is done. Scene steps copy their arguments into the sequencer's slots 1 to 9 and
 * hand the whole slot vector to the scene player. Picture steps decode into the shared frame
 * buffer and show it. demo_main fills the fixed slots and loads the music before switching to
 * graphics. A show begun at a later step first plays the earlier steps in fast-forward so that
 * their effects remain, then starts the music where those steps last waited.
 */
#include "sequencer/demo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/program_exit.h"
#include "display/vga.h"
#include "engine/loading.h"
#include "sequencer/context.h"
#include "sequencer/music/music.h"
#include "sequencer/scene_player.h"
#include "sequencer/waits.h"

namespace tk {

const char* const ARCHIVE_NAME = "THEKROVA.ZOL";
const char* const MUSIC_FILE_NAME = "VUZUROZA.VI";

namespace {

// Shorthands that keep each table row short; W and OVERLAY also carry the song position or the
// picture name for the action.
constexpr AfterStep K{Then::K};
constexpr AfterStep B{Then::B};
constexpr AfterStep W(int16_t order, int16_t row) { return {Then::W, order, row}; }
constexpr AfterStep OVERLAY(const char* picture) { return {Then::Overlay, 0, 0, picture}; }
constexpr AfterStep TAKE_GREETING{Then::TakeGreeting};
constexpr AfterStep RELEASE_GREETING{Then::ReleaseGreeting};

constexpr StepKind SCENE = StepKind::Scene;

}  // namespace

// Entry n - 1 is step n, because play_step counts from 1. A scene row's slots that are left unset
// are written as empty strings by play_scene.
const ShowStep SHOW_STEPS[SHOW_STEP_COUNT] = {
    {SCENE, {"krova0.3ds", "garm.pcx", "/demomode"}, {}, {K, B}},
    {StepKind::Title, {}, {"titre.pcx"}, {W(1, 8), B}},
    {SCENE, {"gare.3ds", "garm.pcx", "/b2", "/info", "gare.inf", "/demomode"}, {}, {K, W(5, 9)}},
    {SCENE, {"disp.3ds", "garm.pcx", "/capture", "/demomode"}, {}, {K, B, W(5, 29)}},
    {SCENE, {"demarre.3ds", "garm.pcx", "/b2", "/info", "demarre.inf", "/demomode"}, {}, {K, W(8, 44)}},
    {SCENE, {"credits.3ds", "musique.pcx", "/trans 0 0 0", "/info", "credits.inf", "/credits", "/demomode"}, {}, {K}},
    {SCENE, {"credits.3ds", "gfx.pcx", "/trans 0 0 0", "/info", "credits.inf", "/credits", "/demomode"}, {}, {K}},
    {SCENE, {"credits.3ds", "code.pcx", "/trans 0 0 0", "/info", "credits.inf", "/credits", "/demomode"}, {},
     {K, B, W(18, 3)}},
    {SCENE, {"passe1.3ds", "garm.pcx", "/demomode", "/passe", "mode7x.pcx", "mode7y.pcx", "/info", "passe1.inf"}, {},
     {K, B, W(20, 10)}},
    {SCENE, {"pkrova.3ds", "pkrova.pcx", "/info", "pkrova.inf", "/demomode"}, {}, {K, B}},
    {StepKind::Dissolve, {}, {"fleur49.pcx", "fondue.pcx"}, {W(29, 16), B}},
    {SCENE, {"sdm0.3ds", "sdmmap.pcx", "/info", "sdm0.inf", "/f2", "ciel.pcx", "/b2", "/demomode"}, {},
     {K, B, W(33, 44)}},
    {SCENE, {"sdm1.3ds", "sdmmap.pcx", "/info", "sdm1.inf", "/f2", "ciel.pcx", "/b2", "/demomode"}, {},
     {K, B, W(43, 33)}},
    {SCENE, {"sdm2.3ds", "sdmmap.pcx", "/info", "sdm2.inf", "/b2", "/f2", "ciel.pcx", "/demomode"}, {},
     {K, B, W(45, 38)}},
    {SCENE, {"sdm3.3ds", "sdmmap2.pcx", "/info", "sdm3.inf", "/focale", "120", "/f3", "deform1.pcx", "deform2.pcx"}, {},
     {K, B, W(48, 48)}},
    {SCENE, {"sdm4.3ds", "sdmmap.pcx", "/info", "sdm4.inf", "/f2", "ciel.pcx", "/b2", "/demomode"}, {},
     {K, B, W(51, 50)}},
    {SCENE, {"sdm5.3ds", "sdmmap.pcx", "/info", "sdm5.inf", "/f2", "ciel.pcx", "/b2", "/demomode"}, {},
     {K, W(55, 35)}},
    {SCENE, {"transit.3ds", "sdmmap.pcx", "/info", "transit.inf", "/capture", "/demomode"}, {}, {K}},
    {SCENE, {"logo.3ds", "logmap.pcx", "/f4", "deform3.pcx", "deform4.pcx", "/scene1", "logo.pcx", "/demomode"}, {},
     {K, W(65, 36), TAKE_GREETING}},
    {SCENE, {"recurs.3ds", "recurs.pcx", "/info", "recurs.inf", "/demomode"}, {},
     {OVERLAY("greet1.pcx"), W(67, 61), K}},
    {SCENE, {"recurs.3ds", "recurs.pcx", "/capture", "", "/info", "recurs.inf", "/demomode"}, {},
     {OVERLAY("greet2.pcx"), K, W(70, 24)}},
    {SCENE, {"recurs.3ds", "recurs.pcx", "/capture", "", "/info", "recurs.inf", "/demomode"}, {},
     {OVERLAY("greet3.pcx"), K, RELEASE_GREETING, W(73, 21)}},
    {SCENE, {"disp2.3ds", "recurs.pcx", "/capture", "/demomode"}, {}, {K, B, W(74, 24)}},
    {SCENE, {"fassaf.3ds", "fassaf.pcx", "/info", "fassaf.inf", "/b2", "/f2", "stars.pcx", "/demomode"}, {}, {K}},
    {StepKind::Finale, {}, {"fin.pcx"}, {}},
};

namespace {

// Points current_palette at a fresh 768-byte buffer and decodes the
// picture from the archive into target; the caller owns the palette.
Block picture_load(Context& ctx, const char* name, uint8_t* target) {
  Block palette = request_bytes(ctx, 768);
  ctx.current_palette = palette.get();
  // target must hold FRAME_BYTES, the limit handed to the decoder.
  load_picture(ctx, ARCHIVE_NAME, name, target, FRAME_BYTES);
  return palette;
}

// Clears current_palette only while it still points into this block, so the pointer never outlives
// the buffer and another block's palette is left in place.
void release_palette(Context& ctx, Block& palette) {
  if (ctx.current_palette == palette.get()) ctx.current_palette = nullptr;
  palette.reset();
}

// The palette block lives only until set_palette has sent it. The picture stays in the shared
// frame buffer after it is shown.
void title_picture(Context& ctx, const char* name) {
  Block palette = picture_load(ctx, name, ctx.seq.frame.get());
  set_palette(ctx.platform, ctx.current_palette);
  release_palette(ctx, palette);
  show_frame(ctx.platform, ctx.seq.frame.get());
}

// Reveals the picture over the current frame in 256 passes: pixel i takes the picture's value on
// the pass equal to mask[i]. Pixels with mask value 0 change in the first shown frame and those
// with 255 in the last. Only the picture's palette is applied; the mask's palette is discarded.
void dissolve(Context& ctx, const char* picture_name, const char* mask_name) {
  Block mask = request_bytes(ctx, FRAME_BYTES);
  Block picture = request_bytes(ctx, FRAME_BYTES);
  Block palette = picture_load(ctx, mask_name, mask.get());
  release_palette(ctx, palette);
  palette = picture_load(ctx, picture_name, picture.get());
  set_palette(ctx.platform, ctx.current_palette);
  release_palette(ctx, palette);
  uint8_t* frame = ctx.seq.frame.get();
  for (int level = 0; level < 256; ++level) {
    for (int i = 0; i < FRAME_BYTES; ++i)
      if (mask[i] == level) frame[i] = picture[i];
    show_frame(ctx.platform, frame);
  }
}

// The greeting buffer is taken here if the TakeGreeting action has not already provided one. The
// screen is read back so the paste lands on what the scene left, and greeting pixels of value 0
// let that image show through. The greeting picture's palette is never applied, so the screen's
// current palette colours it.
void greeting_overlay(Context& ctx, const char* name) {
  if (!ctx.seq.greeting) ctx.seq.greeting = request_bytes(ctx, FRAME_BYTES);
  const uint8_t* greeting = ctx.seq.greeting.get();
  Block palette = picture_load(ctx, name, ctx.seq.greeting.get());
  release_palette(ctx, palette);
  uint8_t* frame = ctx.seq.frame.get();
  read_screen(ctx.platform, frame);
  for (int i = 0; i < FRAME_BYTES; ++i)
    if (greeting[i] != 0) frame[i] = greeting[i];
  show_frame(ctx.platform, frame);
}

// Fades the palette over 64 steps, each step two retraces long, with every component set to saved
// * (64 - s) / 64. For example, 200 becomes 100 at s = 32 and 3 at s = 63. Components that are
// already 0 are skipped. The fade works because palette is the buffer that current_palette points
// to, so each set_palette sends the scaled values. The function ends the program through
// demo_exit.
[[noreturn]] void finale(Context& ctx, const char* name) {
  Block palette = picture_load(ctx, name, ctx.seq.frame.get());
  set_palette(ctx.platform, ctx.current_palette);
  show_frame(ctx.platform, ctx.seq.frame.get());
  wait_seconds(ctx, 3);
  Block saved = request_bytes(ctx, 768);
  std::memcpy(saved.get(), palette.get(), 768);
  for (int s = 0; s < 64; ++s) {
    for (int c = 0; c < 768; ++c)
      if (palette[c] > 0) palette[c] = static_cast<uint8_t>(saved[c] * (64 - s) / 64);
    wait_retrace(ctx.platform);
    wait_retrace(ctx.platform);
    set_palette(ctx.platform, ctx.current_palette);
  }
  release_palette(ctx, palette);
  saved.reset();
  wait_seconds(ctx, 2);
  demo_exit(ctx);
}

// Slot 0 is left as demo_main cleared it, and slots 10 and 11 hold its fixed arguments, so the
// scene receives all 12 slots. A null entry is written as an empty string so that nothing stays
// behind from the previous scene. snprintf cuts longer text to ARG_SLOT_BYTES.
void play_scene(Context& ctx, const ShowStep& step) {
  Sequencer& q = ctx.seq;
  for (int i = 0; i < STEP_SLOTS; ++i) {
    const char* text = step.slots[i] ? step.slots[i] : "";
    std::snprintf(q.slots[1 + i], ARG_SLOT_BYTES, "%s", text);
  }
  run_scene(ctx, 12, q.slot_vector);
}

// K ends the show only when a key is already waiting; it never blocks. TakeGreeting gives
// seq.greeting a fresh block each time it runs.
void then(Context& ctx, const AfterStep& a) {
  switch (a.op) {
    case Then::None:
      break;
    case Then::K:
      if (ctx.platform.key_waiting()) demo_exit(ctx);
      break;
    case Then::B:
      clear_frame(ctx.seq.frame.get());
      show_frame(ctx.platform, ctx.seq.frame.get());
      break;
    case Then::W:
      wait_song_position(ctx, a.order, a.row);
      break;
    case Then::TakeGreeting:
      ctx.seq.greeting = request_bytes(ctx, FRAME_BYTES);
      break;
    case Then::Overlay:
      greeting_overlay(ctx, a.picture);
      break;
    case Then::ReleaseGreeting:
      ctx.seq.greeting.reset();
      break;
  }
}

}  // namespace

// Filters out null or empty entries, options (text starting with '/') and dotless arguments. Names
// are kept once each, in the order first seen. The loop adds 00000.zol to 00021.zol by writing the
// tens digit at index 3 and the units digit at index 4; for example, j = 13 gives 00013.zol.
std::vector<std::string> show_data_files() {
  std::vector<std::string> names;
  auto add = [&](const char* n) {
    if (!n || !*n || n[0] == '/') return;
    const std::string name(n);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return;  // a number, not a file
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const ShowStep& step : SHOW_STEPS) {
    for (const char* slot : step.slots) add(slot);
    for (const char* picture : step.pictures) add(picture);
    for (const AfterStep& a : step.after) add(a.picture);
  }
  for (int j = 0; j < 22; ++j) {
    char name[] = "00000.zol";
    name[3] = static_cast<char>('0' + j / 10);
    name[4] = static_cast<char>('0' + j % 10);
    add(name);
  }
  add("spot.pcx");
  return names;
}

// Scans the steps from number - 1 down to 1, and within each step takes its last W. For example,
// step 3 finds step 2's W(1, 8) and returns {1, 7}. Step 2 finds no wait in step 1 and returns {0,
// 0}.
SongPosition position_before_step(int number) {
  // The last music wait of the steps before it; a wait for row r returns
  // while row r - 1 plays (the row counter runs one ahead).
  for (int n = number - 1; n >= 1; --n) {
    const ShowStep& step = SHOW_STEPS[n - 1];
    for (int i = MAX_AFTER - 1; i >= 0; --i)
      if (step.after[i].op == Then::W) return {step.after[i].order, std::max(0, step.after[i].row - 1)};
  }
  return {0, 0};
}

// number runs from 1 to SHOW_STEP_COUNT and is not checked here. on_step is told before the step
// runs. A Finale step does not return, so its after-actions are never reached.
void play_step(Context& ctx, int number) {
  const ShowStep& step = SHOW_STEPS[number - 1];
  ctx.seq.step = number;
  if (ctx.seq.on_step) ctx.seq.on_step(number);
  switch (step.kind) {
    case StepKind::Scene:
      play_scene(ctx, step);
      break;
    case StepKind::Title:
      title_picture(ctx, step.pictures[0]);
      break;
    case StepKind::Dissolve:
      dissolve(ctx, step.pictures[0], step.pictures[1]);
      break;
    case StepKind::Finale:
      finale(ctx, step.pictures[0]);
  }
  for (const AfterStep& a : step.after) then(ctx, a);
}

void demo_main(Context& ctx) {
  // Unbuffered, so the music messages appear before the screen changes mode.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Sequencer& q = ctx.seq;
  q.frame = request_bytes(ctx, FRAME_BYTES);
  // Every slot starts empty and slot_vector points at the slots themselves. play_scene rewrites
  // only slots 1 to 9, so slots 10 and 11 stay fixed for the whole show.
  for (int i = 0; i < ARG_SLOTS; ++i) {
    q.slots[i][0] = '\0';
    q.slot_vector[i] = q.slots[i];
  }
  std::snprintf(q.slots[10], ARG_SLOT_BYTES, "/lib");
  std::snprintf(q.slots[11], ARG_SLOT_BYTES, "%s", ARCHIVE_NAME);

  // A set-up error skips the load and is reported by the second check. A load error is reported
  // inside the first branch. Both reports come while the screen is still text, because graphics
  // mode is set only afterwards.
  music_init(ctx);
  music_setup(ctx);
  if (ctx.music.music_error == 0) {
    q.module = music_load(ctx, MUSIC_FILE_NAME);
    if (ctx.music.music_error != 0) {
      music_print_error(ctx, ctx.music.music_error);
      end_program(0);
    }
    print(ctx, "Output device: %s\r", ctx.music.music_device_name.c_str());
  }
  if (ctx.music.music_error != 0) {
    music_print_error(ctx, ctx.music.music_error);
    end_program(0);
  }
  set_graphics_mode(ctx.platform);
  // A start step outside the table is clamped: 0 becomes 1 and 40 becomes 25.
  const int first = std::clamp(q.start_step, 1, SHOW_STEP_COUNT);
  if (first == 1) {
    wait_seconds(ctx, 2);
    music_start(ctx, q.module);
    wait_song_position(ctx, 0, 0);
  } else {
    // The earlier steps leave the screen, the palette, the credits pictures,
    // the greeting buffer and the engine's quiet mode as the show would have
    // them; with the music not yet playing their waits return at once.
    ctx.platform.set_fast_forward(true);
    for (int n = 1; n < first; ++n) play_step(ctx, n);
    ctx.platform.set_fast_forward(false);
    const SongPosition at = position_before_step(first);
    music_start_at(ctx, q.module, at.order, at.row);
  }
  for (int n = first; n <= SHOW_STEP_COUNT; ++n) play_step(ctx, n);
  demo_exit(ctx);
}

}  // namespace tk
