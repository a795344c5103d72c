#include "data/pcx.h"

#include <algorithm>
#include <cstring>

#include "data/archive.h"
#include "engine/context.h"
#include "engine/exit_report.h"
#include "engine/program_exit.h"

namespace tk {

bool decode_pcx(Context& ctx, const uint8_t* image, size_t length, uint8_t* dest, size_t capacity) {
  if (length < PCX_MIN_BYTES) return false;
  const size_t n = length - PCX_PALETTE_BYTES;
  int64_t count = static_cast<int64_t>(n) - 129;
  size_t in = PCX_HEADER_BYTES;
  size_t out = 0;
  do {
    const uint8_t b = image[in];
    if (b >= 192) {
      // A run; its value byte may be the marker when the data end early.
      const size_t run = std::min<size_t>(b - 192, capacity - out);
      std::memset(dest + out, image[in + 1], run);
      out += run;
      in += 2;
      count -= 2;
    } else {
      if (out < capacity) dest[out++] = b;
      in += 1;
      count -= 1;
    }
  } while (count > 0);
  // The palette is always the file's last 768 bytes, whatever the marker holds.
  if (ctx.current_palette) {
    const uint8_t* pal = image + length - PCX_PALETTE_BYTES;
    for (size_t i = 0; i < PCX_PALETTE_BYTES; ++i) ctx.current_palette[i] = pal[i] >> 2;
  }
  return true;
}

void bad_picture(Context& ctx, const std::string& name) {
  print(ctx, "\nErreur : image %s invalide\n", name.c_str());
  end_program(1);
}

void load_picture(Context& ctx, const std::string& archive, const std::string& name, uint8_t* dest,
                  size_t capacity) {
  Block temporary;
  load_entry(ctx, archive, name, temporary);
  const int32_t length = entry_size(ctx, archive, name);
  if (!temporary) engine_exit(ctx, 1);
  if (!decode_pcx(ctx, temporary.get(), static_cast<size_t>(length), dest, capacity)) bad_picture(ctx, name);
}

void load_texture(Context& ctx, const std::string& name) {
  EngineMemory& m = ctx.mem;
  uint8_t* page0 = m.texture_memory.get();
  m.blur_table = page0 + 10 * PAGE_BYTES;
  Block temporary;
  load_entry(ctx, ctx.options.library_file, name, temporary);
  if (!temporary) engine_exit(ctx, 1);
  const int32_t length = entry_size(ctx, ctx.options.library_file, name);
  if (!decode_pcx(ctx, temporary.get(), static_cast<size_t>(length), page0, 12 * PAGE_BYTES))
    bad_picture(ctx, name);
  for (int k = 0; k < TEXTURE_PAGES_LOADED; ++k) m.texture_pages[k] = page0 + k * PAGE_BYTES;
}

}  // namespace tk
