#include "data/pcx.h"

#include <algorithm>
#include <cstring>

#include "data/archive.h"

namespace tk {

bool decode_pcx(const uint8_t* image, size_t length, uint8_t* dest, size_t capacity, uint8_t* palette) {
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
  if (palette) {
    const uint8_t* pal = image + length - PCX_PALETTE_BYTES;
    for (size_t i = 0; i < PCX_PALETTE_BYTES; ++i) palette[i] = pal[i] >> 2;
  }
  return true;
}

Failure read_plain_picture(const std::string& name, uint8_t* file, size_t file_capacity, uint8_t* dest,
                           size_t capacity, uint8_t* palette) {
  FileHandle f = open_regular(name);
  if (!f) return Failure{FailureKind::FileMissing, name};
  const size_t length = std::fread(file, 1, file_capacity, f.get());
  if (!decode_pcx(file, length, dest, capacity, palette)) return Failure{FailureKind::BadPicture, name};
  return {};
}

}  // namespace tk
