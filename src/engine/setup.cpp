#include "engine/setup.h"

#include <cstdio>
#include <cstring>

#include "data/archive.h"
#include "data/info_file.h"
#include "data/pcx.h"
#include "display/color_tables.h"
#include "display/scene_modes.h"
#include "display/vga.h"
#include "engine/context.h"
#include "engine/exit_report.h"
#include "render/draw_list.h"
#include "render/trig.h"
#include "scene/animation.h"
#include "scene/geometry.h"
#include "scene/reader_3ds.h"

namespace tk {
namespace {

constexpr size_t MAP_BYTES = 128000;
constexpr size_t PICTURE_BYTES = 512000;
constexpr size_t LOUPE_FILE_BYTES = 100000;
constexpr size_t LOUPE_BLOCK_BYTES = 262144;
constexpr uint8_t BANNER_ATTRIBUTE = 0x2F;  // bright white on green

void say(Context& ctx, const char* text) {
  if (!ctx.options.quiet) print(ctx, "%s", text);
}

void load_maps(Context& ctx) {
  ctx.mem.background_memory = request_bytes(ctx, MAP_BYTES);
  uint8_t* maps = ctx.mem.background_memory.get();
  load_picture(ctx, ctx.options.library_file, ctx.options.map_x_file, maps, FRAME_BYTES);
  load_picture(ctx, ctx.options.library_file, ctx.options.map_y_file, maps + FRAME_BYTES, FRAME_BYTES);
}

// The magnifier's maps are always plain files, read whole up to 100000 bytes.
void load_loupe_map(Context& ctx, const std::string& name, uint8_t* temporary, uint8_t* dest) {
  FileHandle f = open_regular(name);
  if (!f) engine_exit(ctx, 3);
  const size_t length = std::fread(temporary, 1, LOUPE_FILE_BYTES, f.get());
  if (!decode_pcx(ctx, temporary, length, dest, FRAME_BYTES)) bad_picture(ctx, name);
}

void setup_loupe(Context& ctx) {
  EngineMemory& m = ctx.mem;
  print(ctx, "\n \376 Chargement de la loupe");
  Block temporary = request_bytes(ctx, LOUPE_FILE_BYTES);
  m.background_memory = request_bytes(ctx, MAP_BYTES);
  load_loupe_map(ctx, ctx.options.map_x_file, temporary.get(), m.background_memory.get());
  load_loupe_map(ctx, ctx.options.map_y_file, temporary.get(), m.background_memory.get() + FRAME_BYTES);
  temporary.reset();
  // The drawing area starts on the first 64 KB boundary inside its block.
  m.loupe_block = request_bytes(ctx, LOUPE_BLOCK_BYTES);
  const uintptr_t start = reinterpret_cast<uintptr_t>(m.loupe_block.get());
  m.loupe_frame = m.loupe_block.get() + ((start & ~uintptr_t{0xFFFF}) + 0x10000 - start);
  m.draw_target = m.loupe_frame;
  set_clip_window(ctx.fill, 0, 180, 0, 255);
}

}  // namespace

void init_engine_state(Context& ctx) {
  EngineMemory& m = ctx.mem;
  m.release_all();
  for (Block& frame : ctx.special.precalc_frames) frame.reset();
  ctx.special.precalc_count = 0;
  reset_scene_objects(ctx.scene);
  m.sort_scratch = request_bytes(ctx, SORT_SCRATCH_BYTES);
  m.cos_table = request<int32_t>(ctx, ANGLE_STEPS);
  m.sin_table = request<int32_t>(ctx, ANGLE_STEPS);
  m.palette = request_bytes(ctx, 768);
  ctx.current_palette = m.palette.get();
  m.transparency_table = request_bytes(ctx, 65536);
  m.scene_frame = request_bytes(ctx, FRAME_BYTES);
  m.texture_memory = request_bytes(ctx, 12 * PAGE_BYTES);
  build_trig_tables(ctx);
  reset_options(ctx.options);
  PlayerState& p = ctx.player;
  p.fade_factor = 1;
  p.fade_start = 0;
  p.fade_end = 400;
  p.fade_threshold = 0;
  set_clip_window(ctx.fill, 0, 199, 0, 320);
  m.draw_target = m.scene_frame.get();
}

void setup_scene(Context& ctx, const ArgList& args) {
  init_engine_state(ctx);
  parse_options(ctx, args);
  const EngineOptions& o = ctx.options;
  EngineMemory& m = ctx.mem;
  if (!o.quiet) {
    set_text_mode(ctx);
    ctx.platform.text().set_row_attribute(0, BANNER_ATTRIBUTE);
    print(ctx, "%s", ENGINE_BANNER);
    if (args.count < 3) print_usage(ctx);
  }
  if (o.blur2) {
    m.blur_frame = request_bytes(ctx, FRAME_BYTES);
    clear_frame(m.scene_frame.get());
    clear_frame(m.blur_frame.get());
    m.draw_target = m.blur_frame.get();
  }
  load_scene_3ds(ctx);
  if (o.bg_deform || o.bg_wave) {
    say(ctx, "\n \376 Chargement du fond");
    load_maps(ctx);
  }
  if (o.loupe) setup_loupe(ctx);
  if (o.floor_mode) {
    say(ctx, "\n \376 Chargement du fond");
    load_maps(ctx);
    say(ctx, "\n \376 Chargement du logo");
    m.overlay_frame = request_bytes(ctx, FRAME_BYTES);
    load_picture(ctx, o.library_file, "spot.pcx", m.overlay_frame.get(), FRAME_BYTES);
  }
  if (!o.quiet) print(ctx, "\n \376 Chargement mappings    : %s", o.texture_file.c_str());
  load_texture(ctx, o.texture_file);
  if (o.read_info) read_info_file(ctx);
  say(ctx, "\n \376 Calculs normales & coordonees mappings");
  if (!o.read_info) compute_normals(ctx);
  subtract_pivots(ctx);
  compute_bounding_boxes(ctx);
  if (!o.read_info) {
    say(ctx, "\n \376 Precalcule la table de blur (long...)");
    if (o.blur2) build_blur2_table(ctx);
  }
  if (o.blur1) build_blur1_table(ctx, o.blur1_strength);
  if (o.credits && o.credits_count == 1) load_credits_animation(ctx);
  if (ctx.scene.uses_transparency && !o.read_info) {
    say(ctx, "\n \376 Precalcule la table de transparence (long...)");
    transparency_table_build(ctx, o.transp_red, o.transp_green, o.transp_blue);
  }
  if (o.bg_static || o.bg_scroll) {
    say(ctx, "\n \376 Chargement du fond");
    m.background_memory = request_bytes(ctx, PICTURE_BYTES);
    load_picture(ctx, o.library_file, o.background_file, m.background_memory.get(), PICTURE_BYTES);
  }
  if (o.logo_overlay) {
    say(ctx, "\n \376 Chargement du logo");
    m.overlay_frame = request_bytes(ctx, FRAME_BYTES);
    load_picture(ctx, o.library_file, o.background_file, m.overlay_frame.get(), FRAME_BYTES);
  }
  if (o.precalc) {
    // The information file and the morph copies come first, and the tracks
    // start from their first keys, so stored frames move as live ones do.
    if (o.write_info) write_info_file(ctx);
    create_morph_bases(ctx);
    reset_animation(ctx);
    say(ctx, "\n \376 Pr\202calcule la scene");
    precalculate_frames(ctx);
  } else {
    if (o.write_info) write_info_file(ctx);
    create_morph_bases(ctx);
  }
  if (!o.quiet) set_graphics_mode(ctx);
  wait_retrace(ctx);
  if (!o.capture) {
    set_palette(ctx);
  } else {
    capture_screen(ctx);
  }
  reset_animation(ctx);
  ctx.scene.scene_time = 0;
  ctx.player.frame_count = 0;
  ctx.player.scene_start_clock = ctx.platform.clock();
}

void release_scene(Context& ctx) {
  ctx.mem.release_all();
  ctx.current_palette = nullptr;
  SceneModel& s = ctx.scene;
  for (int i = 0; i < s.object_count; ++i) s.objects[i].release_arrays();
  SpecialState& sp = ctx.special;
  sp.smoke_sprites.reset();
  sp.smoke_age.reset();
  sp.smoke_count = 0;
  for (Block& frame : sp.precalc_frames) frame.reset();
  sp.precalc_count = 0;
  if (ctx.options.credits && ctx.options.credits_count == 3)
    for (Block& frame : sp.anim_frames) frame.reset();
}

}  // namespace tk
