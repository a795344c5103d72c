/*
 * Frees the per-scene blocks, then clears the raw pointers into them (texture pages, blur table,
 * loupe frame, draw target), so none keeps pointing at freed memory.
 */
#include "engine/memory.h"

namespace tk {

void EngineMemory::release_all() {
  sort_scratch.reset();
  trig.cos.reset();
  trig.sin.reset();
  palette.reset();
  transparency_table.reset();
  scene_frame.reset();
  texture_memory.reset();
  blur_frame.reset();
  background_memory.reset();
  loupe_block.reset();
  overlay_frame.reset();
  for (auto& p : texture_pages) p = nullptr;
  blur_table = nullptr;
  loupe_frame = nullptr;
  draw_target = nullptr;
}

}  // namespace tk
