// Coordinate maps: the deformed backgrounds, the moving floor and the
// magnifier read two 320x200 maps; one of them is the input.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::fuzz::enter_fixture();
  tk::fuzz::write("m.pcx", data, size);
  tk::fuzz::play({"s.3ds", "map.pcx", "/demomode", "/f3", "m.pcx", "y.pcx"});
  tk::fuzz::play({"s.3ds", "map.pcx", "/demomode", "/passe", "x.pcx", "m.pcx"});
  tk::fuzz::play({"s.3ds", "map.pcx", "/demomode", "/loupe", "m.pcx", "y.pcx"});
  return 0;
}
