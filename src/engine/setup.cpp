/*
 * Builds a playable scene from an argument list and takes it down again. init_engine_state frees
 * the previous scene, takes the blocks every scene needs, and resets the options and the fade.
 * setup_scene then parses the options and loads, in a fixed order, the scene, maps, magnifier,
 * texture, information file or computed tables, pictures and special-mode data, before it switches
 * to graphics and starts the clock. release_scene frees the per-scene memory.
 */
#include "engine/setup.h"

#include "display/color_tables.h"
#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/engine.h"
#include "engine/exit_report.h"
#include "engine/loading.h"
#include "engine/scene_mode_setup.h"
#include "render/draw_list.h"
#include "render/trig.h"
#include "scene/animation.h"
#include "scene/geometry.h"

namespace tk {
namespace {

// Two frame-sized maps side by side, the x map first and the y map second.
constexpr size_t MAP_BYTES = 128000;
constexpr size_t PICTURE_BYTES = 512000;
constexpr size_t LOUPE_FILE_BYTES = 100000;
constexpr size_t LOUPE_BLOCK_BYTES = 262144;
constexpr uint8_t BANNER_ATTRIBUTE = 0x2F;  // bright white on green

void say(Engine& engine, const char* text) {
  if (!engine.options.quiet) print(engine, "%s", text);
}

void load_maps(Engine& engine) {
  engine.mem.background_memory = request_bytes(engine, MAP_BYTES);
  uint8_t* maps = engine.mem.background_memory.get();
  load_picture(engine, engine.options.library_file, engine.options.map_x_file, maps, FRAME_BYTES);
  load_picture(engine, engine.options.library_file, engine.options.map_y_file, maps + FRAME_BYTES, FRAME_BYTES);
}

void setup_loupe(Engine& engine) {
  EngineMemory& m = engine.mem;
  print(engine, "\n \376 Chargement de la loupe");
  Block temporary = request_bytes(engine, LOUPE_FILE_BYTES);
  m.background_memory = request_bytes(engine, MAP_BYTES);
  // The magnifier's maps are always plain files, read whole up to 100000 bytes.
  uint8_t* maps = m.background_memory.get();
  load_plain_picture(engine, engine.options.map_x_file, temporary.get(), LOUPE_FILE_BYTES, maps, FRAME_BYTES);
  load_plain_picture(engine, engine.options.map_y_file, temporary.get(), LOUPE_FILE_BYTES, maps + FRAME_BYTES,
                     FRAME_BYTES);
  // The file buffer is freed once both maps are decoded, before the larger loupe block is taken.
  temporary.reset();
  // The drawing area starts on the first 64 KB boundary inside its block.
  m.loupe_block = request_bytes(engine, LOUPE_BLOCK_BYTES);
  const uintptr_t start = reinterpret_cast<uintptr_t>(m.loupe_block.get());
  // Offset = the next 64 KB boundary minus the start: a start of 0x12345678 gives an offset of
  // 0xA988 and a frame at 0x12350000. A start that is already aligned skips a full 0x10000, so the
  // frame begins at most 64 KB in, which leaves at least 196608 of the 262144 bytes.
  m.loupe_frame = m.loupe_block.get() + ((start & ~uintptr_t{0xFFFF}) + 0x10000 - start);
  // This replaces the draw target that /b2 may have set earlier in setup_scene.
  m.draw_target = m.loupe_frame;
  set_clip_window(engine.fill, 0, 180, 0, 255);
}

}  // namespace

void init_engine_state(Engine& engine) {
  EngineMemory& m = engine.mem;
  // Whatever the last scene left is freed first, so set-up can run again for each scene of the
  // run.
  m.release_all();
  for (Block& frame : engine.special.precalc_frames) frame.reset();
  engine.special.precalc_count = 0;
  reset_scene_objects(engine.scene);
  m.sort_scratch = request_bytes(engine, SORT_SCRATCH_BYTES);
  m.trig.cos = request<int32_t>(engine, ANGLE_STEPS);
  m.trig.sin = request<int32_t>(engine, ANGLE_STEPS);
  m.palette = request_bytes(engine, 768);
  engine.current_palette = m.palette.get();
  m.transparency_table = request_bytes(engine, 65536);
  m.scene_frame = request_bytes(engine, FRAME_BYTES);
  m.texture_memory = request_bytes(engine, 12 * PAGE_BYTES);
  build_trig_tables(m.trig);
  // The options are reset before parse_options fills them again; the run-long fields carry over.
  reset_options(engine.options);
  PlayerState& p = engine.player;
  p.fade_factor = 1;
  p.fade_start = 0;
  p.fade_end = 400;
  p.fade_threshold = 0;
  set_clip_window(engine.fill, 0, 199, 0, 320);
  // This is the default draw target; /b2 and the magnifier change it later in setup_scene.
  m.draw_target = m.scene_frame.get();
}

void setup_scene(Engine& engine, const ArgList& args) {
  init_engine_state(engine);
  parse_options(engine, args);
  const EngineOptions& o = engine.options;
  EngineMemory& m = engine.mem;
  if (!o.quiet) {
    set_text_mode(engine.platform);
    engine.platform.text().set_row_attribute(0, BANNER_ATTRIBUTE);
    print(engine, "%s", ENGINE_BANNER);
    // The banner and the usage check happen only when not quiet, so a quiet run with too few
    // entries goes on and loads with empty names.
    if (args.count < 3) print_usage(engine);
  }
  if (o.blur2) {
    m.blur_frame = request_bytes(engine, FRAME_BYTES);
    clear_frame(m.scene_frame.get());
    clear_frame(m.blur_frame.get());
    // Under /b2, frames are drawn into blur_frame and blended into scene_frame, so both start
    // cleared.
    m.draw_target = m.blur_frame.get();
  }
  load_scene_3ds(engine);
  if (o.bg_deform || o.bg_wave) {
    say(engine, "\n \376 Chargement du fond");
    load_maps(engine);
  }
  if (o.loupe) setup_loupe(engine);
  if (o.floor_mode) {
    say(engine, "\n \376 Chargement du fond");
    load_maps(engine);
    say(engine, "\n \376 Chargement du logo");
    m.overlay_frame = request_bytes(engine, FRAME_BYTES);
    load_picture(engine, o.library_file, "spot.pcx", m.overlay_frame.get(), FRAME_BYTES);
  }
  if (!o.quiet) print(engine, "\n \376 Chargement mappings    : %s", o.texture_file.c_str());
  // load_texture points blur_table into the texture block, so it must run before the information
  // file is read and before either blur table is built.
  load_texture(engine, o.texture_file);
  if (o.read_info) read_info_file(engine);
  say(engine, "\n \376 Calculs normales & coordonees mappings");
  // When an information file is read, the normals, the blur2 table and the transparency table come
  // from the file and are not computed.
  if (!o.read_info) compute_normals(engine.scene);
  subtract_pivots(engine.scene);
  compute_bounding_boxes(engine.scene);
  if (!o.read_info) {
    say(engine, "\n \376 Precalcule la table de blur (long...)");
    if (o.blur2) build_blur2_table(m.blur_table, engine.current_palette);
  }
  // The blur1 table is built whether or not an information file was read.
  if (o.blur1) build_blur1_table(m.blur_table, engine.current_palette, o.blur1_strength);
  // Only the first /credits scene of the run loads the pictures; later scenes reuse them.
  if (o.credits && o.credits_count == 1) load_credits_animation(engine);
  if (engine.scene.uses_transparency && !o.read_info) {
    say(engine, "\n \376 Precalcule la table de transparence (long...)");
    transparency_table_build(m.transparency_table.get(), engine.current_palette, o.transp_red, o.transp_green,
                             o.transp_blue);
  }
  if (o.bg_static || o.bg_scroll) {
    say(engine, "\n \376 Chargement du fond");
    m.background_memory = request_bytes(engine, PICTURE_BYTES);
    load_picture(engine, o.library_file, o.background_file, m.background_memory.get(), PICTURE_BYTES);
  }
  if (o.logo_overlay) {
    say(engine, "\n \376 Chargement du logo");
    m.overlay_frame = request_bytes(engine, FRAME_BYTES);
    load_picture(engine, o.library_file, o.background_file, m.overlay_frame.get(), FRAME_BYTES);
  }
  if (o.precalc) {
    // The information file and the morph copies come first, and the tracks
    // start from their first keys, so stored frames move as live ones do.
    if (o.write_info) write_info_file(engine);
    if (Failure f = create_morph_bases(engine.scene)) fail(engine, f);
    reset_animation(engine.scene);
    say(engine, "\n \376 Pr\202calcule la scene");
    precalculate_frames(engine);
  } else {
    if (o.write_info) write_info_file(engine);
    if (Failure f = create_morph_bases(engine.scene)) fail(engine, f);
  }
  if (!o.quiet) set_graphics_mode(engine.platform);
  wait_retrace(engine.platform);
  if (!o.capture) {
    set_palette(engine.platform, engine.current_palette);
  } else {
    // With /capture the palette is not set; the screen is copied into texture page 0 instead.
    capture_screen(m.texture_pages[0], engine.platform.screen());
  }
  // Pre-calculation moves the animation, the scene time and the frame count, so all of them are
  // set back before the clock starts.
  reset_animation(engine.scene);
  engine.scene.scene_time = 0;
  engine.player.frame_count = 0;
  engine.player.scene_start_clock = engine.platform.clock();
}

void release_scene(Engine& engine) {
  engine.mem.release_all();
  engine.current_palette = nullptr;
  SceneModel& s = engine.scene;
  for (int i = 0; i < s.object_count; ++i) s.objects[i].release_arrays();
  SpecialState& sp = engine.special;
  sp.smoke_sprites.reset();
  sp.smoke_age.reset();
  sp.smoke_count = 0;
  for (Block& frame : sp.precalc_frames) frame.reset();
  sp.precalc_count = 0;
  // The credits pictures outlive their scene and are freed only at the third /credits scene of the
  // run.
  if (engine.options.credits && engine.options.credits_count == 3)
    for (Block& frame : sp.anim_frames) frame.reset();
}

}  // namespace tk
