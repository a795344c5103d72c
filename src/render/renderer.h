// Draws the scene into the target frame: box culling, transform and
// projection, back-face removal, a depth-keyed draw list sorted far to
// near, and the drawing method of each object's render mode.
#pragma once

#include <cstdint>

#include "render/draw_list.h"
#include "render/fill_state.h"
#include "render/texture.h"
#include "render/trig.h"
#include "scene/model.h"

namespace tk {

// The smoke particles drawn for the smoke object's vertices: a sheet of
// 16x16 sprites and each particle's age, which picks its sprite.
struct SmokeSprites {
  const uint8_t* sheet = nullptr;
  const int32_t* age = nullptr;
  int32_t count = 0;
};

// The records one frame is drawn with, each owned elsewhere.  The scene's
// work arrays, the fill state, the draw list, its sort scratch and the
// target are written; the rest is read.
struct RenderRecords {
  SceneModel& scene;
  FillState& fill;
  DrawList& draw;
  DrawEntry* sort_scratch;
  const TrigTables& trig;
  int32_t focal_length;
  uint8_t* target;
  uint8_t* const (&texture_pages)[TEXTURE_PAGE_SLOTS];
  const uint8_t* transparency;
  uint8_t fade_threshold;
  SmokeSprites smoke;
};

void render_frame(const RenderRecords& r);
void cull_objects(SceneModel& scene, const TrigTables& trig, int32_t focal_length);
void build_draw_list(const SceneModel& scene, DrawList& draw, DrawEntry* scratch);
void sort_draw_list(DrawEntry* list, DrawEntry* scratch, int16_t count);
void draw_smoke_sprite(uint8_t* target, const uint8_t* transparency, const SmokeSprites& smoke, int16_t x,
                       int16_t y, int particle);

}  // namespace tk
