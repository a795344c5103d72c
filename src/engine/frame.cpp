#include "engine/frame.h"

#include "engine/engine.h"

namespace tk {

void update_fade(PlayerState& pl, int16_t scene_time) {
  const int32_t t = scene_time;
  if (t >= pl.fade_end) return;
  const int32_t v = 256 - (pl.fade_factor * (-t * 256)) / (pl.fade_end - pl.fade_start);
  pl.fade_threshold = static_cast<uint8_t>(v & 0xFF);
}

RenderRecords render_records(Engine& e) {
  EngineMemory& m = e.mem;
  const SpecialState& sp = e.special;
  return RenderRecords{
      .scene = e.scene,
      .fill = e.fill,
      .draw = e.draw,
      .sort_scratch = reinterpret_cast<DrawEntry*>(m.sort_scratch.get()),
      .trig = m.trig,
      .focal_length = e.options.focal_length,
      .target = m.draw_target,
      .texture_pages = m.texture_pages,
      .transparency = m.transparency_table.get(),
      .fade_threshold = e.player.fade_threshold,
      .smoke = SmokeSprites{sp.smoke_sprites.get(), sp.smoke_age.get(), sp.smoke_count},
  };
}

}  // namespace tk
