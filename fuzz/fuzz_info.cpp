// The scene information file, read for the fixture's scene, with the
// tables it carries used for a few frames.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tk::fuzz::enter_fixture();
  tk::fuzz::write("s.inf", data, size);
  tk::fuzz::play({"s.3ds", "map.pcx", "/demomode", "/info", "s.inf", "/b2"});
  return 0;
}
