// PCX decoding into destinations of the sizes the engine gives: a frame, a
// texture page, the scrolling background, a strip of smoke sprites.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t capacity : {size_t{64000}, size_t{65536}, size_t{256000}, size_t{4096}}) {
    // Exactly the size given, so that the checker sees one byte too many.
    std::unique_ptr<uint8_t[]> dest(new uint8_t[capacity]);
    std::unique_ptr<uint8_t[]> palette(new uint8_t[768]);
    tk::decode_pcx(data, size, dest.get(), capacity, palette.get());
  }
  return 0;
}
