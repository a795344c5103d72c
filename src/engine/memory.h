// The engine's per-scene blocks, and its way of asking for one: a request
// the engine cannot go on without ends it with the memory message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/block.h"
#include "engine/exit_report.h"
#include "render/texture.h"
#include "render/trig.h"

namespace tk {

template <class T>
std::unique_ptr<T[]> request(Engine& engine, size_t count) {
  std::unique_ptr<T[]> p = request<T>(count);
  if (!p) engine_exit(engine, 1);
  return p;
}

inline Block request_bytes(Engine& engine, size_t size) { return request<uint8_t>(engine, size); }

struct EngineMemory {
  // Always present during a scene.
  Block sort_scratch;        // 524288
  TrigTables trig;           // 8192 entries each
  Block palette;             // 768
  Block transparency_table;  // 65536
  Block scene_frame;         // 64000
  Block texture_memory;      // 12 pages of 65536
  // Only for some options.
  Block blur_frame;         // 64000
  Block background_memory;  // 128000 (maps) or 512000 (picture)
  Block loupe_block;        // 262144, loupe_frame inside it
  Block overlay_frame;      // 64000

  uint8_t* texture_pages[TEXTURE_PAGE_SLOTS] = {};
  uint8_t* blur_table = nullptr;
  uint8_t* loupe_frame = nullptr;
  uint8_t* draw_target = nullptr;

  // Gives back every block; pointers into them become null.
  void release_all();
};

}  // namespace tk
