// The 3DS reader, then what the engine does with what it read: the
// geometry precalculation and a few frames drawn on the headless platform.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::fuzz::enter_fixture();
  tk::fuzz::write("f.3ds", data, size);
  tk::fuzz::play({"f.3ds", "map.pcx", "/demomode"}, 35, 12);
  return 0;
}
