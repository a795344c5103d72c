// Per-scene heap blocks.  Every request is checked; a failed one ends the
// engine with the memory message.  Blocks start zeroed so that a run never
// depends on what the heap held before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/exit_report.h"

namespace tk {

using Block = std::unique_ptr<uint8_t[]>;

template <class T>
std::unique_ptr<T[]> request(Context& ctx, size_t count) {
  T* p = new (std::nothrow) T[count]();
  if (!p) engine_exit(ctx, 1);
  return std::unique_ptr<T[]>(p);
}

inline Block request_bytes(Context& ctx, size_t size) { return request<uint8_t>(ctx, size); }

constexpr int TEXTURE_PAGE_SLOTS = 20;
constexpr int TEXTURE_PAGES_LOADED = 11;
constexpr size_t PAGE_BYTES = 65536;

struct EngineMemory {
  // Always present during a scene.
  Block sort_scratch;                    // 524288
  std::unique_ptr<int32_t[]> cos_table;  // 8192 entries
  std::unique_ptr<int32_t[]> sin_table;  // 8192 entries
  Block palette;                         // 768
  Block transparency_table;              // 65536
  Block scene_frame;                     // 64000
  Block texture_memory;                  // 12 pages of 65536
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
